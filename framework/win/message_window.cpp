// Window class registration, the creation binding and the window procedure.
#include "framework/win/message_window.h"

#include "framework/win/hresult_error.h"
#include "framework/win/module.h"

namespace win {

void WindowClass::Register(WNDPROC procedure) const {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  // A class already registered for this module is kept as it is, and the procedure passed here is
  // not used.
  if (GetClassInfoExW(ThisModule(), name_, &info)) return;
  info = {};
  info.cbSize = sizeof(info);
  info.lpfnWndProc = procedure;
  info.hInstance = ThisModule();
  info.lpszClassName = name_;
  // A registration by another thread between the check and this call is not a failure.
  if (!RegisterClassExW(&info) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowLastError(L"RegisterClassEx");
}

void WindowClass::RemoveWindow() {
  // Only the decrement that reaches zero unregisters, so the class goes with its last window.
  if (InterlockedDecrement(&windows_) == 0) UnregisterClassW(name_, ThisModule());
}

void MessageWindow::Create(WindowClass& window_class, DWORD style, HWND parent,
                           const wchar_t* caption, DWORD ex_style) {
  window_class.Register(&MessageWindow::Procedure);
  // The object travels in the creation parameters; the procedure binds it at WM_NCCREATE.
  HWND window = CreateWindowExW(ex_style, window_class.Name(), caption, style, 0, 0, 0, 0, parent,
                                nullptr, ThisModule(), this);
  if (!window) ThrowLastError(L"CreateWindowEx");
  // window_ is set only after CreateWindowEx returns, so messages sent during creation find it
  // null and go to the default procedure.
  window_ = window;
  class_ = &window_class;
  // Counted only once creation succeeded; a failed creation leaves the count unchanged.
  class_->AddWindow();
}

void MessageWindow::Destroy() noexcept {
  if (!window_) return;
  HWND window = window_;
  window_ = nullptr;
  // Unbinding before DestroyWindow sends the destruction messages to the default procedure instead
  // of this object.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  // Done after DestroyWindow, so the class is never unregistered while a window of it exists.
  class_->RemoveWindow();
  class_ = nullptr;
}

LRESULT MessageWindow::Message(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept {
  MessageWindow* self = nullptr;
  try {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      // Binds the object that Create passed as its creation parameter.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // No object is bound for messages that arrive before WM_NCCREATE, nor while window_ is null
    // during creation or after Destroy.
    if (!self || !self->window_) return DefWindowProcW(window, message, wparam, lparam);
    return self->Message(message, wparam, lparam);
  } catch (...) {
    // An exception thrown before an object was found has no one to report it to.
    if (self) self->OnException();
    return 0;
  }
}

}  // namespace win
