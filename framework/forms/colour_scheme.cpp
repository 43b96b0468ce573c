// Colours handed down from parents to the controls placed on them.
#include "framework/forms/colour_scheme.h"

namespace forms {

ControlColours EffectiveColours(const ColourScheme& scheme, std::span<const ControlSpec> layout,
                                size_t index) {
  ControlColours result;
  // Walks up the parents; a parent comes before its child in the table, so this ends.
  for (size_t at = index; at < layout.size();) {
    const ControlColours own = at < scheme.controls.size() ? scheme.controls[at] : ControlColours{};
    if (result.background == CLR_INVALID) result.background = own.background;
    if (result.text == CLR_INVALID) result.text = own.text;
    const ControlSpec* parent =
        layout[at].parent ? FindControl(layout, layout[at].parent) : nullptr;
    if (!parent || parent >= &layout[at]) break;
    at = static_cast<size_t>(parent - layout.data());
  }
  if (result.background == CLR_INVALID) result.background = scheme.form;
  return result;
}

}  // namespace forms
