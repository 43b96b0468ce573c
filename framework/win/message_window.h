// The module's one window machinery: a window class registered while windows of it live, a
// window bound to the object that created it, and the one window procedure (a noexcept
// boundary with its one catch) that hands each message to that object.
#pragma once

#include <windows.h>

namespace win {

// A window class of this module, counted by the windows that use it. A class that a library
// registers outlives the library unless it is unregistered, and a later load at another
// address would find the old window procedure; the last window of the class therefore takes
// the class away. Declare one per class, with static storage.
class WindowClass {
 public:
  explicit constexpr WindowClass(const wchar_t* name) : name_(name) {}
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  const wchar_t* Name() const { return name_; }
  // Registers the class unless it is there already (raises 20000 naming RegisterClassEx).
  void Register(WNDPROC procedure) const;
  // Counts a window that now exists, and one that is gone; the last one unregisters.
  void AddWindow() { InterlockedIncrement(&windows_); }
  void RemoveWindow();

 private:
  const wchar_t* name_;
  LONG windows_ = 0;
};

// Owns one window of a counted class. Messages reach Message() only once Create has
// returned (the creation messages go to the default procedure) and never after destruction
// has begun. Descendants answer messages in Message(); a failure thrown there is handed to
// OnException inside the procedure's one catch and the message answers 0.
class MessageWindow {
 public:
  MessageWindow() = default;
  virtual ~MessageWindow() { Destroy(); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND Handle() const { return window_; }

 protected:
  // Registers the class when needed and creates the window bound to this object (raises
  // 20000 naming CreateWindowEx when the system refuses).
  void Create(WindowClass& window_class, DWORD style, HWND parent = nullptr,
              const wchar_t* caption = L"", DWORD ex_style = 0);
  // Unbinds and destroys the window; nothing of this object is called from then on.
  void Destroy() noexcept;

  // The base answers every message with the default procedure.
  virtual LRESULT Message(UINT message, WPARAM wparam, LPARAM lparam);
  // Inside the procedure's catch block: report the current exception (the base drops it).
  virtual void OnException() noexcept {}

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;

  WindowClass* class_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace win
