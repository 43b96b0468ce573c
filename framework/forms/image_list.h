// The small pictures a dialog draws beside list entries, kept in a common-control image list.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "framework/win/scoped_gdi.h"

namespace forms {

struct PaletteEntry {
  char key;
  COLORREF colour;
};

class ImageList {
 public:
  // Raises 20000 when the system refuses the list.
  ImageList(int width, int height);

  // Adds a picture drawn as text, one character a pixel and one string a row, so that the
  // pictures live in the source beside the dialog; a character that the palette lacks is
  // transparent. Returns the picture's index; raises 20000 when the size is not the list's.
  int AddPattern(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette);
  bool Draw(int index, HDC dc, int x, int y) const;
  int Count() const;
  int Width() const { return width_; }

 private:
  win::ScopedImageList list_;
  int width_;
  int height_;
};

}  // namespace forms
