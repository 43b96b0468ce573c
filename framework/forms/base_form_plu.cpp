// The host's colour settings turned into the dialogs' colour scheme.
#include "framework/forms/base_form_plu.h"

namespace forms {

COLORREF ColourFromSetting(int32_t value) {
  if (value == -1) return CLR_INVALID;
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint32_t high = bits & 0xFF000000u;
  if (high == 0x80000000u || high == 0xFF000000u) return GetSysColor(static_cast<int>(bits & 0xFF));
  return bits & 0x00FFFFFFu;
}

ColourScheme BaseFormColourScheme(const config::ColourSettings& colours,
                                  std::span<const ControlSpec> layout) {
  const COLORREF form = ColourFromSetting(colours.ColorForm);
  const COLORREF body = ColourFromSetting(colours.ColorBody);
  const COLORREF font = ColourFromSetting(colours.ColorFont);
  ColourScheme scheme;
  // The form first, then its controls in the order they belong to it; a colour left at
  // CLR_INVALID keeps the control's own.
  scheme.form = form;
  scheme.controls.resize(layout.size());
  for (size_t i = 0; i < layout.size(); ++i) {
    ControlColours& control = scheme.controls[i];
    switch (layout[i].kind) {
      case ControlKind::kPanel:
      case ControlKind::kGroupBox:
        control.background = body;
        control.text = font;
        break;
      case ControlKind::kLabel:
      case ControlKind::kButton:
        control.text = font;
        break;
      default:
        break;
    }
  }
  return scheme;
}

TfmBaseFormPlu::TfmBaseFormPlu(std::wstring caption, SIZE client,
                               std::span<const ControlSpec> layout, int first_focused)
    : Form(std::move(caption), client, layout, first_focused) {
  SetColourScheme(BaseFormColourScheme(config::ModuleColourSettings(), layout));
}

}  // namespace forms
