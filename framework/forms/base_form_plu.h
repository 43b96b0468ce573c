// The base of the plug-ins' dialogs: a form painted in the host's colour settings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "framework/config/documents.h"
#include "framework/forms/colour_scheme.h"
#include "framework/forms/form.h"

namespace forms {

// A colour setting as the host stores it: -1 is "not set" (CLR_INVALID); a system colour
// (the high byte 0x80 or 0xFF, the index in the low byte) is the system's current one; any
// other value is red, green, blue from the low byte up, as in a COLORREF.
COLORREF ColourFromSetting(int32_t value);

// The colour scheme of the settings: the form takes "ColorForm"; panels and group boxes
// "ColorBody" and "ColorFont"; labels and buttons "ColorFont". "ColorButton", "ColorEdit"
// and "ColorBorder" are not applied.
ColourScheme BaseFormColourScheme(const config::ColourSettings& colours,
                                  std::span<const ControlSpec> layout);

class TfmBaseFormPlu : public Form {
 public:
  // Takes the module-wide colour settings as they are at construction.
  TfmBaseFormPlu(std::wstring caption, SIZE client, std::span<const ControlSpec> layout,
                 int first_focused);
};

}  // namespace forms
