// The pictures beside the entries of the port list: one for each availability mark.
#pragma once

#include "framework/forms/image_list.h"

namespace termblank {

// Adds four 16 × 16 pictures so that a mark is its picture's index: 0 a plain port plug (the
// entry was not checked), 1 a green tick (free), 2 a red cross (absent or busy), 3 a grey
// barred circle (a kind the device does not use).
void AddPortMarkPictures(forms::ImageList& images);

}  // namespace termblank
