// A dialog's controls as data: one constexpr table per dialog, in pixels, and the pure rules
// that turn a table entry into a window (class, styles, rectangle, movement with the form).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace forms {

enum class ControlKind : uint8_t {
  kGroupBox,
  kRadioButton,
  kComboBox,  // list only; owner-drawn with a fixed item height when item_height > 0
  kBevel,     // a line along the bottom edge of its rectangle
  kButton,
  kLabel,
  kEdit,
  kCheckBox,
  kPanel,
};

// The edges a control keeps its distance to when the form's client area changes size.
enum Anchor : uint8_t {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
};
inline constexpr uint8_t kAnchorsDefault = kAnchorLeft | kAnchorTop;

// What a button does to the modal run besides its click handler (the values MessageBox and
// DialogBox use for the same results).
enum ModalResult : int { kModalNone = 0, kModalOk = IDOK, kModalCancel = IDCANCEL };

// One control of a dialog. Positions are relative to the parent control (a group box or a
// panel listed earlier in the table; 0 is the form's client area), as the form designer
// states them. Controls are windows of the form itself, whatever their parent: a group box
// would not pass its children's notifications on.
struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  const wchar_t* text = L"";
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  DWORD style = 0;  // added to the kind's own styles
  uint8_t anchors = kAnchorsDefault;
  const wchar_t* hint = nullptr;  // shown as a tooltip
  int parent = 0;
  int item_height = 0;
  ModalResult result = kModalNone;
};

// Control ids are an enum class per dialog; the table and the windows speak int.
template <typename Id>
constexpr int IdOf(Id id) {
  return static_cast<int>(id);
}

// The entry with the id, or null.
const ControlSpec* FindControl(std::span<const ControlSpec> layout, int id);
// The control's rectangle in the form's client area: its position plus its parents'.
// Raises 20000 when a parent is missing or does not come before its child.
RECT ClientRect(std::span<const ControlSpec> layout, const ControlSpec& control);

// The window class and the styles of a kind; `follows_radio` says whether the entry before
// it is a radio button (a run of radio buttons is one group, the next control starts another).
const wchar_t* WindowClassOf(ControlKind kind);
DWORD StyleOf(const ControlSpec& control, bool follows_radio);
DWORD ExStyleOf(ControlKind kind);
// Group boxes and panels lie under the controls drawn on them.
bool IsContainer(ControlKind kind);

// Where an anchored rectangle goes when the client area changes from `before` to `after`:
// anchored to both opposite edges it stretches, to the far edge only it moves.
RECT AnchoredRect(const RECT& rect, uint8_t anchors, SIZE before, SIZE after);

}  // namespace forms
