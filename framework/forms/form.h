// A modal form: caption, client area in pixels, dialog border, centred on the desktop, its
// controls made from a layout table by one loop, hints as tooltips, the colours of a scheme,
// message boxes and a busy state. Dialogs derive from it and answer in short named handlers;
// they write no window procedure (the one of win::MessageWindow serves every message).
#pragma once

#include <windows.h>

#include <exception>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/forms/colour_scheme.h"
#include "framework/forms/image_list.h"
#include "framework/forms/layout.h"
#include "framework/win/message_window.h"
#include "framework/win/scoped_gdi.h"

namespace forms {

class Form : public win::MessageWindow {
 public:
  // The layout table outlives the form (it is a dialog's constexpr table).
  Form(std::wstring caption, SIZE client, std::span<const ControlSpec> layout, int first_focused);

  // Creates the window and its controls, runs OnShow, shows the form modally over the
  // thread's active window and returns the modal result after OnClose. A failure inside a
  // handler ends the run as a cancel; after the window is gone it is raised here again.
  int ShowModal();

  // The control's window while the form runs (null before, after, or for an unknown id).
  HWND Control(int id) const;
  template <typename Id>
  HWND Control(Id id) const {
    return Control(IdOf(id));
  }
  SIZE ClientSize() const { return client_; }

  // Shows the hourglass and disables every control while it lives; enables all again after.
  class BusyScope {
   public:
    explicit BusyScope(Form& form);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    Form& form_;
  };

 protected:
  void EndModal(int result);
  void EnableControls(bool enabled);
  // A message box over the form with one "OK" button.
  void ShowInformation(std::wstring_view text);
  void ShowError(std::wstring_view text);
  // Resizes the client area; anchored controls follow their edges.
  void SetClientSize(SIZE client);
  // Shows or hides a control while the form runs; a group box or panel takes the controls
  // placed on it along.
  void SetControlVisible(int id, bool visible);
  template <typename Id>
  void SetControlVisible(Id id, bool visible) {
    SetControlVisible(IdOf(id), visible);
  }
  // Whether the control is shown once the form is (true or false before the form is).
  bool IsControlVisible(int id) const;
  template <typename Id>
  bool IsControlVisible(Id id) const {
    return IsControlVisible(IdOf(id));
  }
  // Moves a control, with what is placed on it, within its parent; anchors keep working from
  // the new place.
  void MoveControl(int id, int dx, int dy);
  template <typename Id>
  void MoveControl(Id id, int dx, int dy) {
    MoveControl(IdOf(id), dx, dy);
  }
  void SetColourScheme(ColourScheme scheme);
  std::span<const ControlSpec> Layout() const { return layout_; }

  // Handlers. OnShow runs once the controls exist, before the form is shown; OnClose after
  // the run ended, while the controls still hold their values.
  virtual void OnShow() {}
  virtual void OnClick(int id) {}
  virtual void OnChange(int id) {}
  virtual void OnClose(int result) {}
  // An owner-drawn combo box entry; the base writes the entry's text.
  virtual void OnDrawComboItem(int id, const DRAWITEMSTRUCT& item);
  // Fills an entry's background as its state asks and writes its text `indent` pixels from
  // the left edge, grey while the combo box is disabled.
  void DrawComboItemText(const DRAWITEMSTRUCT& item, int indent);
  // The same with the picture at the index drawn at the entry's left edge before the text
  // (none for an index the list lacks, or for the empty selection field).
  void DrawComboItemWithPicture(const DRAWITEMSTRUCT& item, const ImageList& images, int image,
                                int indent);

  LRESULT Message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnException() noexcept override;

 private:
  void CreateControls();
  // Puts every control at its placed rectangle, offset by its parents'.
  void PlaceControls();
  bool IsPlacedOn(size_t index, int container) const;
  void AddHints();
  void CentreOnDesktop();
  int IndexOf(HWND control) const;
  HBRUSH BrushFor(COLORREF colour);
  COLORREF FormBackground() const;
  void OnCommand(int id, int code, HWND control);
  LRESULT OnControlColour(HDC dc, HWND control);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void DrawButton(const DRAWITEMSTRUCT& item, size_t index);
  void DrawPanel(const DRAWITEMSTRUCT& item, size_t index, bool bevel_only);

  std::wstring caption_;
  SIZE client_;
  std::span<const ControlSpec> layout_;
  int first_focused_;
  std::vector<HWND> controls_;
  std::vector<RECT> placed_;  // each control's rectangle within its parent, as now placed
  ColourScheme scheme_;
  std::map<COLORREF, win::ScopedBrush> brushes_;
  win::ScopedFont font_;
  int result_ = kModalNone;
  bool busy_ = false;
  std::exception_ptr failure_;
};

}  // namespace forms
