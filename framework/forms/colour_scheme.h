// The colours a form paints with: its own background and, per control, a background and a
// text colour. A control without a colour of its own shows its parent's, as a control placed
// on a coloured panel or group box does.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "framework/forms/layout.h"

namespace forms {

// CLR_INVALID: no colour set, the system's own is used.
struct ControlColours {
  COLORREF background = CLR_INVALID;
  COLORREF text = CLR_INVALID;
};

struct ColourScheme {
  COLORREF form = CLR_INVALID;
  std::vector<ControlColours> controls;  // by position in the layout table; may be shorter
};

// The colours a control is painted with: its own, else its parents', else the form's
// background; CLR_INVALID where nothing is set.
ControlColours EffectiveColours(const ColourScheme& scheme, std::span<const ControlSpec> layout,
                                size_t index);

}  // namespace forms
