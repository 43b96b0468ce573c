// The modal run, the controls made from the table, and the form's answers to messages.
#include "framework/forms/form.h"

#include <commctrl.h>

#include <utility>

#include "framework/win/hresult_error.h"
#include "framework/win/module.h"

namespace forms {
namespace {

// Shared by Create and by the frame computation in SetClientSize, so the computed frame matches
// the window that was created.
constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// A combo box window's height includes its open list; the closed box sizes itself.
constexpr int kDropDownRows = 8;

win::WindowClass form_class(L"TerminalPluginForm");

// The thread's other windows take no input while the form runs, as with any modal dialog.
class DisabledOwner {
 public:
  // Disables the owner for the life of the scope and enables it again when the scope ends by any
  // path; a null owner, when no window was active at the call, is left alone.
  explicit DisabledOwner(HWND owner) : owner_(owner) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~DisabledOwner() {
    if (owner_) EnableWindow(owner_, TRUE);
  }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;

 private:
  HWND owner_;
};

SIZE SizeOf(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

// CLR_INVALID marks a colour as not set; the system colour of the given index stands in for it.
COLORREF OrSystem(COLORREF colour, int system_index) {
  return colour != CLR_INVALID ? colour : GetSysColor(system_index);
}

// The buffer has room for the terminator, then shrinks to the count GetWindowText actually copied,
// so a text shorter than its reported length still comes out exact.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

Form::Form(std::wstring caption, SIZE client, std::span<const ControlSpec> layout,
           int first_focused)
    : caption_(std::move(caption)),
      client_(client),
      layout_(layout),
      first_focused_(first_focused) {}

// The run creates the window, sizes it, builds the controls and hints, calls OnShow and centres
// the form, then loops until EndModal sets a result; the window is destroyed and the controls
// forgotten before returning, so each run builds them anew.
int Form::ShowModal() {
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  const HWND owner = GetActiveWindow();
  result_ = kModalNone;
  failure_ = nullptr;
  Create(form_class, kFormStyle, owner, caption_.c_str(), kFormExStyle);
  // The form's own size is set from the client area, never from dialog units: those depend
  // on the font the system picks.
  const SIZE client = client_;
  // SetClientSize stores the size again and sizes the frame; with no controls created yet it
  // re-anchors nothing, and CreateControls then places each control at its table position.
  client_ = {0, 0};
  SetClientSize(client);
  CreateControls();
  AddHints();
  // OnShow runs with every control created but before the form is centred and shown, so whatever
  // it changes is in place at the first paint.
  OnShow();
  CentreOnDesktop();
  {
    DisabledOwner disabled(owner);
    ShowWindow(Handle(), SW_SHOW);
    if (HWND first = Control(first_focused_)) SetFocus(first);
    MSG msg;
    while (result_ == kModalNone) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      // GetMessage gives 0 for WM_QUIT and -1 on error; either ends the run as a cancel.
      if (got <= 0) {
        // The quit request is the host's: it goes back for the host's own loop.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        result_ = kModalCancel;
        break;
      }
      // IsDialogMessage moves the focus on Tab and turns Escape into WM_COMMAND IDCANCEL;
      // WS_EX_CONTROLPARENT on the form lets it step into the controls.
      if (!IsDialogMessageW(Handle(), &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    // Hidden before the owner is enabled again, so that activation returns to the owner.
    ShowWindow(Handle(), SW_HIDE);
  }
  const int result = result_;
  // A failure recorded by OnException is raised to the caller after the window is gone; OnClose
  // runs only for a run that ended without one.
  if (failure_) {
    Destroy();
    controls_.clear();
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  OnClose(result);
  Destroy();
  controls_.clear();
  return result;
}

// controls_ and layout_ share positions, so a control is found by its table id; the result is null
// before CreateControls or for an id not in the table.
HWND Form::Control(int id) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (layout_[i].id == id) return controls_[i];
  return nullptr;
}

void Form::EndModal(int result) {
  result_ = result;
  // A click sent from another thread is handled inside GetMessage, which would then wait on;
  // a posted message wakes the loop to see the result.
  PostMessageW(Handle(), WM_NULL, 0, 0);
}

void Form::EnableControls(bool enabled) {
  for (HWND control : controls_) EnableWindow(control, enabled);
}

// While the scope lives, every control is disabled and WM_SETCURSOR shows the wait cursor; the
// destructor enables every control and restores the arrow.
Form::BusyScope::BusyScope(Form& form) : form_(form) {
  form_.EnableControls(false);
  form_.busy_ = true;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

Form::BusyScope::~BusyScope() {
  form_.EnableControls(true);
  form_.busy_ = false;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void Form::ShowInformation(std::wstring_view text) {
  MessageBoxW(Handle(), std::wstring(text).c_str(), L"Информация", MB_OK | MB_ICONINFORMATION);
}

void Form::ShowError(std::wstring_view text) {
  MessageBoxW(Handle(), std::wstring(text).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
}

// The size is stored even without a window. With a window, the frame is grown from the client size
// by the shared styles and each control is re-anchored: a top-level control against the old and
// new client size, a child against its parent's old and new size.
void Form::SetClientSize(SIZE client) {
  const SIZE before = client_;
  client_ = client;
  if (!Handle()) return;
  RECT frame = {0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (controls_.empty()) return;
  // Parents come first in the table, so each child sees its parent's new size.
  std::vector<RECT> placed = placed_;
  // placed_ keeps the old rectangles, which supply the parents' old sizes, while placed collects
  // the new ones.
  for (size_t i = 0; i < layout_.size(); ++i) {
    const ControlSpec* parent =
        layout_[i].parent ? FindControl(layout_, layout_[i].parent) : nullptr;
    const size_t p = parent ? static_cast<size_t>(parent - layout_.data()) : 0;
    const SIZE old_area = parent ? SizeOf(placed_[p]) : before;
    const SIZE new_area = parent ? SizeOf(placed[p]) : client;
    placed[i] = AnchoredRect(placed_[i], layout_[i].anchors, old_area, new_area);
  }
  placed_ = placed;
  PlaceControls();
}

// placed_ holds each rectangle relative to its parent, but every control is a child window of the
// form, so the parents' offsets are added up: a button at (5, 5) on a panel at (10, 20) goes to
// (15, 25).
void Form::PlaceControls() {
  for (size_t i = 0; i < layout_.size(); ++i) {
    RECT rect = placed_[i];
    for (const ControlSpec* c = &layout_[i]; c->parent;) {
      c = FindControl(layout_, c->parent);
      const RECT& at = placed_[static_cast<size_t>(c - layout_.data())];
      OffsetRect(&rect, at.left, at.top);
    }
    SetWindowPos(controls_[i], nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The whole form is repainted so that the background and the group box areas follow the new
  // positions.
  InvalidateRect(Handle(), nullptr, TRUE);
}

// True when the container is any ancestor, not only the direct parent; the walk stops at a control
// without a parent or at a parent id not in the table.
bool Form::IsPlacedOn(size_t index, int container) const {
  for (const ControlSpec* c = &layout_[index]; c->parent;) {
    if (c->parent == container) return true;
    c = FindControl(layout_, c->parent);
    if (!c) return false;
  }
  return false;
}

// Acts on the control with the id and on everything placed on it at any depth; SW_SHOWNA shows a
// control without activating it.
void Form::SetControlVisible(int id, bool visible) {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (layout_[i].id == id || IsPlacedOn(i, id))
      ShowWindow(controls_[i], visible ? SW_SHOWNA : SW_HIDE);
}

bool Form::IsControlVisible(int id) const {
  // The style, not IsWindowVisible: before the form itself shows, every control would be
  // invisible by that.
  HWND control = Control(id);
  return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Moves the control within its parent by the offset; controls placed on it follow, since their
// rectangles are relative to it. Nothing happens before the controls exist.
void Form::MoveControl(int id, int dx, int dy) {
  if (controls_.empty()) return;
  for (size_t i = 0; i < controls_.size(); ++i)
    if (layout_[i].id == id) OffsetRect(&placed_[i], dx, dy);
  PlaceControls();
}

// The scheme is read at each paint, so a repaint is all that applying a new one needs.
void Form::SetColourScheme(ColourScheme scheme) {
  scheme_ = std::move(scheme);
  if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

void Form::CreateControls() {
  // A negative height asks for a character height of 11 pixels; the font of a previous run is
  // replaced.
  font_.Reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
  controls_.clear();
  placed_.clear();
  bool follows_radio = false;
  for (const ControlSpec& control : layout_) {
    const RECT rect = ClientRect(layout_, control);
    int height = rect.bottom - rect.top;
    // With an item height of 0 each row counts 16 pixels, so a 21-pixel box becomes a window 21 +
    // 8 × 16 = 149 pixels high.
    if (control.kind == ControlKind::kComboBox)
      height += kDropDownRows * (control.item_height > 0 ? control.item_height : 16);
    // StyleOf is told whether the previous control in the table was a radio button.
    HWND window = CreateWindowExW(ExStyleOf(control.kind), WindowClassOf(control.kind),
                                  control.text, StyleOf(control, follows_radio), rect.left,
                                  rect.top, rect.right - rect.left, height, Handle(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                  win::ThisModule(), nullptr);
    if (!window) win::ThrowLastError(L"CreateWindowEx");
    controls_.push_back(window);
    placed_.push_back(
        {control.x, control.y, control.x + control.width, control.y + control.height});
    if (font_) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    follows_radio = control.kind == ControlKind::kRadioButton;
  }
  // New child windows go below their siblings; a panel or group box must lie under the
  // controls placed on it, or it would paint over them.
  for (size_t i = 0; i < layout_.size(); ++i)
    if (IsContainer(layout_[i].kind))
      SetWindowPos(controls_[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Only controls with a hint get a tool. TTF_IDISHWND makes the control's handle the tool's id, and
// TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself.
void Form::AddHints() {
  // The tooltip window is owned by the form and goes with it.
  HWND tips =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, win::ThisModule(), nullptr);
  if (!tips) win::ThrowLastError(L"CreateWindowEx");
  for (size_t i = 0; i < layout_.size(); ++i) {
    if (!layout_[i].hint) continue;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
    tool.hinst = win::ThisModule();
    // The tooltip copies the text; it is not written through this pointer.
    tool.lpszText = const_cast<wchar_t*>(layout_[i].hint);
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Centred on the primary screen: a frame 400 pixels wide on a screen 1920 pixels wide goes to x =
// 760.
void Form::CentreOnDesktop() {
  RECT frame;
  GetWindowRect(Handle(), &frame);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns -1 for a window not made from the table, such as the tooltip.
int Form::IndexOf(HWND control) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i] == control) return static_cast<int>(i);
  return -1;
}

// One brush per colour is created and kept in brushes_, so the handles returned for WM_CTLCOLOR
// stay valid after the call and repeated paints create nothing new.
HBRUSH Form::BrushFor(COLORREF colour) {
  win::ScopedBrush& brush = brushes_[colour];
  if (!brush) brush.Reset(CreateSolidBrush(colour));
  return brush.Get();
}

COLORREF Form::FormBackground() const { return OrSystem(scheme_.form, COLOR_BTNFACE); }

LRESULT Form::Message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // LOWORD is the control id, HIWORD the notification code, and lparam the control's handle,
    // which is null for commands that come from the keyboard.
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    // A close request ends the run as a cancel instead of destroying the window; ShowModal
    // destroys the window after its loop.
    case WM_CLOSE:
      EndModal(kModalCancel);
      return 0;
    case WM_ERASEBKGND: {
      // The own window class gets no WM_CTLCOLORDLG; the form paints its background here.
      const auto dc = reinterpret_cast<HDC>(wparam);
      RECT client;
      GetClientRect(Handle(), &client);
      FillRect(dc, &client, BrushFor(FormBackground()));
      // A group box paints only its frame and caption; the colour of its whole area is the
      // form's to paint beneath it.
      for (size_t i = 0; i < controls_.size(); ++i) {
        if (layout_[i].kind != ControlKind::kGroupBox) continue;
        const COLORREF colour = EffectiveColours(scheme_, layout_, i).background;
        if (colour == CLR_INVALID) continue;
        RECT area;
        GetWindowRect(controls_[i], &area);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&area), 2);
        FillRect(dc, &area, BrushFor(colour));
      }
      return 1;
    }
    // Static and button controls ask the form for their colours; the brush returned paints their
    // background.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    // Sent for owner-drawn lists: an item_height in the table overrides the system's item height,
    // otherwise the system's height stays.
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      const ControlSpec* control = FindControl(layout_, static_cast<int>(item->CtlID));
      if (control && control->item_height > 0) item->itemHeight = control->item_height;
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    // While the form is busy the wait cursor shows everywhere; over the form's own client area the
    // arrow is set here, and elsewhere the default handling chooses.
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      if (reinterpret_cast<HWND>(wparam) == Handle() && LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(Handle(), message, wparam, lparam);
}

// Stores std::current_exception, so it must run while an exception is being handled.
void Form::OnException() noexcept {
  // The first failure is the one the caller hears of; the run ends as a cancel.
  if (!failure_) failure_ = std::current_exception();
  EndModal(kModalCancel);
}

void Form::OnCommand(int id, int code, HWND control) {
  if (!control) {
    // From the keyboard through IsDialogMessage: Escape cancels; Enter has no default button.
    if (id == IDCANCEL) EndModal(kModalCancel);
    return;
  }
  const int index = IndexOf(control);
  if (index < 0) return;
  const ControlSpec& spec = layout_[static_cast<size_t>(index)];
  // A click runs OnClick first and then ends the run when the table gives the control a result, so
  // a closing button still gets its handler.
  if (code == BN_CLICKED &&
      (spec.kind == ControlKind::kButton || spec.kind == ControlKind::kRadioButton ||
       spec.kind == ControlKind::kCheckBox)) {
    OnClick(id);
    if (spec.result != kModalNone) EndModal(spec.result);
  } else if ((code == CBN_SELCHANGE && spec.kind == ControlKind::kComboBox) ||
             (code == EN_CHANGE && spec.kind == ControlKind::kEdit)) {
    // Only a selection change in a combo box or an edit change reaches OnChange; other
    // notifications are ignored.
    OnChange(id);
  }
}

// The returned brush paints the control's background, and the text takes the scheme's colour;
// unset colours fall back to the button face and the control's own text colour.
LRESULT Form::OnControlColour(HDC dc, HWND control) {
  const int index = IndexOf(control);
  // kEdit only stands in for a window not in the table, which takes the default colours below.
  const ControlKind kind =
      index >= 0 ? layout_[static_cast<size_t>(index)].kind : ControlKind::kEdit;
  // Edit fields and lists keep the system's colours: the edit colour is not applied.
  if (index < 0 || kind == ControlKind::kEdit || kind == ControlKind::kComboBox)
    return DefWindowProcW(Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  const ControlColours colours = EffectiveColours(scheme_, layout_, static_cast<size_t>(index));
  const COLORREF background = OrSystem(colours.background, COLOR_BTNFACE);
  if (colours.text != CLR_INVALID) SetTextColor(dc, colours.text);
  SetBkColor(dc, background);
  return reinterpret_cast<LRESULT>(BrushFor(background));
}

// Only owner-drawn kinds are painted here: buttons, panels, bevels and combo boxes.
void Form::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const int index = IndexOf(item.hwndItem);
  if (index < 0) return;
  switch (layout_[static_cast<size_t>(index)].kind) {
    case ControlKind::kButton:
      DrawButton(item, static_cast<size_t>(index));
      break;
    case ControlKind::kPanel:
      DrawPanel(item, static_cast<size_t>(index), false);
      break;
    case ControlKind::kBevel:
      DrawPanel(item, static_cast<size_t>(index), true);
      break;
    case ControlKind::kComboBox:
      OnDrawComboItem(static_cast<int>(item.CtlID), item);
      break;
    default:
      break;
  }
}

void Form::OnDrawComboItem(int id, const DRAWITEMSTRUCT& item) { DrawComboItemText(item, 2); }

void Form::DrawComboItemText(const DRAWITEMSTRUCT& item, int indent) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = !IsWindowEnabled(item.hwndItem);
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem,
           GetSysColorBrush(selected && !disabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // itemID is -1 when the box has no selected item; only the background is painted then.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
  // A negative length means the index is invalid, and no text is drawn.
  if (length < 0) return;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled   ? RGB(128, 128, 128)
                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : GetSysColor(COLOR_WINDOWTEXT));
  RECT rect = item.rcItem;
  rect.left += indent;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// The picture is drawn at the item's left edge after the text, so the indent is what keeps the
// text clear of it.
void Form::DrawComboItemWithPicture(const DRAWITEMSTRUCT& item, const ImageList& images,
                                    int image, int indent) {
  DrawComboItemText(item, indent);
  if (item.itemID == static_cast<UINT>(-1) || image < 0 || image >= images.Count()) return;
  images.Draw(image, item.hDC, item.rcItem.left, item.rcItem.top);
}

void Form::DrawButton(const DRAWITEMSTRUCT& item, size_t index) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const COLORREF text = EffectiveColours(scheme_, layout_, index).text;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : OrSystem(text, COLOR_BTNTEXT));
  RECT label = rect;
  // A pushed button's caption moves one pixel right and down, like the pressed frame.
  if (pushed) OffsetRect(&label, 1, 1);
  const std::wstring caption = WindowText(item.hwndItem);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    InflateRect(&rect, -4, -4);
    DrawFocusRect(dc, &rect);
  }
}

// A bevel is only an etched line along its bottom over the background; a panel gets a raised inner
// edge and its caption centred.
void Form::DrawPanel(const DRAWITEMSTRUCT& item, size_t index, bool bevel_only) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const ControlColours colours = EffectiveColours(scheme_, layout_, index);
  FillRect(dc, &rect, BrushFor(OrSystem(colours.background, COLOR_BTNFACE)));
  if (bevel_only) {
    DrawEdge(dc, &rect, EDGE_ETCHED, BF_BOTTOM);
    return;
  }
  DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
  const std::wstring caption = WindowText(item.hwndItem);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, OrSystem(colours.text, COLOR_BTNTEXT));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace forms
