// The host's colour settings: which colour reaches which control, and -1 leaving one alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/forms/base_form_plu.h"
#include "framework/forms/colour_scheme.h"
#include "support/probe_form.h"

namespace {

using forms::BaseFormColourScheme;
using forms::ColourFromSetting;
using forms::ControlKind;
using forms::ControlSpec;
using probe::IdOf;
using probe::Probe;

// Three distinct colours, so each setting can be traced to the controls it reaches.
constexpr COLORREF kForm = RGB(10, 20, 30);
constexpr COLORREF kBody = RGB(40, 50, 60);
constexpr COLORREF kFont = RGB(70, 80, 90);

// Finds the position in the probe layout of the control with that probe's id; SIZE_MAX when none
// has it.
size_t IndexOf(Probe id) {
  for (size_t i = 0; i < std::size(probe::kProbeLayout); ++i)
    if (probe::kProbeLayout[i].id == IdOf(id)) return i;
  return SIZE_MAX;
}

TEST(ColourScheme, SettingValues) {
  // -1 means leave the colour alone and maps to CLR_INVALID.
  EXPECT_EQ(ColourFromSetting(-1), CLR_INVALID);
  // A plain value is already in COLORREF order: low byte red 0x40, then green 0x80, then blue
  // 0xFF.
  EXPECT_EQ(ColourFromSetting(0x00FF8040), RGB(0x40, 0x80, 0xFF));
  // Zero is black, not an unset colour.
  EXPECT_EQ(ColourFromSetting(0), RGB(0, 0, 0));
  // System colours, by index in the low byte, in both forms the host may store.
  EXPECT_EQ(ColourFromSetting(static_cast<int32_t>(0x8000000F)), GetSysColor(COLOR_BTNFACE));
  // High bit set (0x80000000) or high byte 0xFF both mark a system colour: the low byte 0x0F
  // selects COLOR_BTNFACE and 0x05 selects COLOR_WINDOW.
  EXPECT_EQ(ColourFromSetting(static_cast<int32_t>(0xFF000005)), GetSysColor(COLOR_WINDOW));
}

TEST(ColourScheme, EachSettingReachesItsKinds) {
  config::ColourSettings settings;
  settings.ColorForm = static_cast<int32_t>(kForm);
  settings.ColorBody = static_cast<int32_t>(kBody);
  settings.ColorFont = static_cast<int32_t>(kFont);
  // Never applied, whatever they hold.
  settings.ColorButton = static_cast<int32_t>(RGB(1, 1, 1));
  settings.ColorEdit = static_cast<int32_t>(RGB(2, 2, 2));
  settings.ColorBorder = static_cast<int32_t>(RGB(3, 3, 3));
  const forms::ColourScheme scheme = BaseFormColourScheme(settings, probe::kProbeLayout);
  EXPECT_EQ(scheme.form, kForm);
  // One entry per layout row, in the layout's order, so index i in the scheme belongs to row i of
  // the table.
  ASSERT_EQ(scheme.controls.size(), std::size(probe::kProbeLayout));
  for (size_t i = 0; i < scheme.controls.size(); ++i) {
    const ControlKind kind = probe::kProbeLayout[i].kind;
    SCOPED_TRACE(static_cast<int>(kind));
    // Panels and group boxes take the body colour as their background and the font colour as their
    // text; labels and buttons take only the font colour; every other kind stays unset.
    const bool body = kind == ControlKind::kPanel || kind == ControlKind::kGroupBox;
    const bool font = body || kind == ControlKind::kLabel || kind == ControlKind::kButton;
    EXPECT_EQ(scheme.controls[i].background, body ? kBody : CLR_INVALID);
    EXPECT_EQ(scheme.controls[i].text, font ? kFont : CLR_INVALID);
  }
}

TEST(ColourScheme, MinusOneLeavesEveryColourAlone) {
  // With default settings the form and every control are left at CLR_INVALID.
  const forms::ColourScheme scheme = BaseFormColourScheme({}, probe::kProbeLayout);
  EXPECT_EQ(scheme.form, CLR_INVALID);
  for (const forms::ControlColours& c : scheme.controls) {
    EXPECT_EQ(c.background, CLR_INVALID);
    EXPECT_EQ(c.text, CLR_INVALID);
  }
}

TEST(ColourScheme, ControlsShowTheirParentsColours) {
  config::ColourSettings settings;
  settings.ColorForm = static_cast<int32_t>(kForm);
  settings.ColorBody = static_cast<int32_t>(kBody);
  settings.ColorFont = static_cast<int32_t>(kFont);
  const auto scheme = BaseFormColourScheme(settings, probe::kProbeLayout);
  // The radio button has no colours of its own in the scheme, so EffectiveColours takes them from
  // the parent it lies on.
  const auto radio = forms::EffectiveColours(scheme, probe::kProbeLayout, IndexOf(Probe::kPort));
  EXPECT_EQ(radio.background, kBody);  // on the group box
  EXPECT_EQ(radio.text, kFont);
  const auto check = forms::EffectiveColours(scheme, probe::kProbeLayout, IndexOf(Probe::kKeepLog));
  EXPECT_EQ(check.background, kBody);  // on the panel
  const auto bevel = forms::EffectiveColours(scheme, probe::kProbeLayout, IndexOf(Probe::kBevel));
  EXPECT_EQ(bevel.background, kForm);  // on the form
  // The form carries no text colour, so the bevel's text stays unset.
  EXPECT_EQ(bevel.text, CLR_INVALID);
}

}  // namespace
