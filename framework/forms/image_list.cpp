// Image lists filled from pictures written as text.
#include "framework/forms/image_list.h"

#include <cstdint>

#include "framework/errors/exceptions.h"
#include "framework/win/hresult_error.h"

namespace forms {
namespace {

// The colour that stands for "transparent" in the bitmap handed to the list.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

}  // namespace

ImageList::ImageList(int width, int height) : width_(width), height_(height) {
  // Without a manifest the system's 5.8 common controls serve; they need no more than this.
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  list_.Reset(ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1));
  if (!list_) win::ThrowLastError(L"ImageList_Create");
}

int ImageList::AddPattern(std::span<const std::string_view> rows,
                          std::span<const PaletteEntry> palette) {
  if (rows.size() != static_cast<size_t>(height_)) errors::RaiseText(L"Размер рисунка неверен");
  for (std::string_view row : rows)
    if (row.size() != static_cast<size_t>(width_)) errors::RaiseText(L"Размер рисунка неверен");
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down: row 0 is the picture's first line
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win::ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) win::ThrowLastError(L"CreateDIBSection");
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      COLORREF colour = kMaskColour;
      for (const PaletteEntry& entry : palette)
        if (entry.key == rows[y][x]) colour = entry.colour;
      // A 32-bit DIB holds blue, green, red from the low byte up; COLORREF is the reverse.
      pixels[y * width_ + x] =
          (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    }
  }
  GdiFlush();
  const int index = ImageList_AddMasked(list_.Get(), bitmap.Get(), kMaskColour);
  if (index < 0) win::ThrowLastError(L"ImageList_AddMasked");
  return index;
}

bool ImageList::Draw(int index, HDC dc, int x, int y) const {
  return ImageList_Draw(list_.Get(), index, dc, x, y, ILD_NORMAL) != FALSE;
}

int ImageList::Count() const { return ImageList_GetImageCount(list_.Get()); }

}  // namespace forms
