// Owns GDI objects (fonts, brushes, bitmaps) and common-control image lists.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/win/scoped_handle.h"

namespace win {

// One policy covers every GDI object type. Each is released with DeleteObject, and null is the
// only "no handle" value, so the wrapper starts out null and resets to null.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};
// Image lists need their own policy because they are freed with ImageList_Destroy, not
// DeleteObject.
struct ImageListTraits {
  using Handle = HIMAGELIST;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ImageList_Destroy(h); }
};

using ScopedFont = ScopedGeneric<GdiObjectTraits<HFONT>>;
using ScopedBrush = ScopedGeneric<GdiObjectTraits<HBRUSH>>;
using ScopedBitmap = ScopedGeneric<GdiObjectTraits<HBITMAP>>;
using ScopedImageList = ScopedGeneric<ImageListTraits>;

}  // namespace win
