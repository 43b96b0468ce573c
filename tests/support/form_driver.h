// Uses a modal form as a person would, from a second thread: finds it by its caption, reads
// and clicks its controls, answers its message boxes. The form runs on the test's own thread;
// the driver only collects what it sees, and the test asserts after both are done (GoogleTest
// is built without thread support here).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace testsupport {

struct CaptionSearch {
  const wchar_t* caption;
  HWND found;
};
inline BOOL CALLBACK FindOwnWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<CaptionSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      std::wstring(text) == search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Waits up to `timeout_ms` for a visible top-level window of this process with the caption.
// Test programs run side by side on one Wine desktop, and FindWindow would also see the same
// form shown by another program.
inline HWND WaitForWindow(const wchar_t* caption, DWORD timeout_ms = 5000) {
  for (DWORD waited = 0; waited < timeout_ms; waited += 10) {
    CaptionSearch search = {caption, nullptr};
    EnumWindows(&FindOwnWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(10);
  }
  return nullptr;
}

struct MessageBoxSearch {
  HWND owner;
  HWND found;
};
inline BOOL CALLBACK FindMessageBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<MessageBoxSearch*>(data);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && GetWindow(window, GW_OWNER) == search->owner &&
      IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The visible message box ("#32770") that the window owns, waited for as above.
inline HWND WaitForMessageBox(HWND owner, DWORD timeout_ms = 5000) {
  for (DWORD waited = 0;; waited += 10) {
    MessageBoxSearch search = {owner, nullptr};
    EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (waited >= timeout_ms) return nullptr;
    Sleep(10);
  }
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

// A control's rectangle in its form's client coordinates.
inline RECT RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline SIZE ClientSizeOf(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {rect.right, rect.bottom};
}

// Runs `drive` on a second thread with the form's window (null if it never showed) while
// `show` runs the modal form here; if the driver leaves the form (or a box of it) open, it is
// closed and the form cancelled.
inline void DriveForm(const wchar_t* caption, const std::function<void()>& show,
                      const std::function<void(HWND)>& drive) {
  std::thread driver([&] {
    HWND form = WaitForWindow(caption);
    drive(form);
    // A box left open would keep the form's run waiting behind it for ever.
    if (HWND box = form && IsWindow(form) ? WaitForMessageBox(form, 0) : nullptr)
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    if (form && IsWindow(form)) PostMessageW(form, WM_CLOSE, 0, 0);
  });
  show();
  driver.join();
}

}  // namespace testsupport
