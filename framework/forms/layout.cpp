// The table rules: parents, window classes and styles, anchors.
#include "framework/forms/layout.h"

#include <commctrl.h>

#include "framework/errors/exceptions.h"

namespace forms {

// Scans the table from the start, so when two entries share an id the earlier one is returned.
const ControlSpec* FindControl(std::span<const ControlSpec> layout, int id) {
  for (const ControlSpec& control : layout)
    if (control.id == id) return &control;
  return nullptr;
}

RECT ClientRect(std::span<const ControlSpec> layout, const ControlSpec& control) {
  RECT rect = {control.x, control.y, control.x + control.width, control.y + control.height};
  const ControlSpec* child = &control;
  // Each step moves to an entry earlier in the table, so the walk ends; e.g. a control at (10, 20)
  // in a group box at (8, 8) on the form gives a rectangle starting at (18, 28).
  while (child->parent != 0) {
    const ControlSpec* parent = FindControl(layout, child->parent);
    // A parent after its child (or the child itself) would also allow a cycle.
    if (!parent || parent >= child) errors::RaiseText(L"Родитель элемента формы не найден");
    OffsetRect(&rect, parent->x, parent->y);
    child = parent;
  }
  return rect;
}

// Group boxes, radio buttons, push buttons and check boxes all fall to the default and become
// button windows.
const wchar_t* WindowClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kComboBox:
      return WC_COMBOBOXW;
    case ControlKind::kEdit:
      return WC_EDITW;
    case ControlKind::kBevel:
    case ControlKind::kLabel:
    case ControlKind::kPanel:
      return WC_STATICW;
    default:
      return WC_BUTTONW;
  }
}

DWORD StyleOf(const ControlSpec& control, bool follows_radio) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | control.style;
  switch (control.kind) {
    case ControlKind::kGroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::kRadioButton:
      style |= BS_AUTORADIOBUTTON | WS_TABSTOP;
      break;
    case ControlKind::kComboBox:
      style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
      // A positive item height makes the list owner-drawn, so that the form's combo-item drawing
      // writes its entries.
      if (control.item_height > 0) style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
      break;
    case ControlKind::kBevel:
    case ControlKind::kPanel:
      style |= SS_OWNERDRAW;
      break;
    case ControlKind::kButton:
      // Drawn by the form: a push button's text colour cannot be set any other way.
      style |= BS_OWNERDRAW | WS_TABSTOP;
      break;
    case ControlKind::kLabel:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::kEdit:
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      break;
    case ControlKind::kCheckBox:
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      break;
  }
  // In a run of three radio buttons only the first gets WS_GROUP; the control after the run gets
  // it again and starts a new group.
  if (control.kind != ControlKind::kRadioButton || !follows_radio) style |= WS_GROUP;
  return style;
}

DWORD ExStyleOf(ControlKind kind) { return kind == ControlKind::kEdit ? WS_EX_CLIENTEDGE : 0; }

bool IsContainer(ControlKind kind) {
  return kind == ControlKind::kGroupBox || kind == ControlKind::kPanel;
}

// With only the right anchor and a client width going from 300 to 340, dx is 40 and both edges
// move 40; with left and right anchors only the right edge moves, so the control stretches.
RECT AnchoredRect(const RECT& rect, uint8_t anchors, SIZE before, SIZE after) {
  RECT moved = rect;
  const LONG dx = after.cx - before.cx;
  const LONG dy = after.cy - before.cy;
  if (anchors & kAnchorRight) {
    moved.right += dx;
    if (!(anchors & kAnchorLeft)) moved.left += dx;
  }
  if (anchors & kAnchorBottom) {
    moved.bottom += dy;
    if (!(anchors & kAnchorTop)) moved.top += dy;
  }
  return moved;
}

}  // namespace forms
