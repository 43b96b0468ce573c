// The terminal module's keyboard handling: loading leaves the active layout alone, unloading
// releases the six modifier keys in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "framework/win/scoped_handle.h"
#include "support/test_paths.h"

namespace {

struct KeyEvent {
  DWORD vk;
  DWORD flags;
  bool operator==(const KeyEvent&) const = default;
};

void PrintTo(const KeyEvent& e, std::ostream* out) {
  *out << std::hex << "{vk 0x" << e.vk << ", flags 0x" << e.flags << "}";
}

std::vector<KeyEvent> seen_keys;

LRESULT CALLBACK RecordKeys(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    seen_keys.push_back({key->vkCode, key->flags});
  }
  return CallNextHookEx(nullptr, code, message, data);
}

win::ScopedHmodule LoadTerminalModule() {
  win::ScopedHmodule module(LoadLibraryW(testsupport::BesideTestProgram(L"termdt930.plu").c_str()));
  EXPECT_TRUE(module.IsValid()) << "error " << GetLastError();
  return module;
}

TEST(TerminalKeyboard, LoadingKeepsTheActiveLayout) {
  // Under Wine the layout load gives back the active layout and adds none, so only the active
  // layout can be compared; under Windows 0409 would join the list without becoming active.
  HKL before = GetKeyboardLayout(0);
  win::ScopedHmodule module = LoadTerminalModule();
  EXPECT_EQ(GetKeyboardLayout(0), before);
}

TEST(TerminalKeyboard, UnloadingReleasesTheSixModifiersInOrder) {
  win::ScopedHmodule module = LoadTerminalModule();
  ASSERT_TRUE(module.IsValid());
  // A low-level hook on this thread: the events reach it once the thread pumps messages.
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &RecordKeys, GetModuleHandleW(nullptr), 0);
  ASSERT_NE(hook, nullptr) << GetLastError();
  seen_keys.clear();
  module.Reset();

  for (DWORD start = GetTickCount(); seen_keys.size() < 6 && GetTickCount() - start < 2000;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  UnhookWindowsHookEx(hook);

  // Each a key-up that the program injected (LLKHF_UP | LLKHF_INJECTED).
  const DWORD up = LLKHF_UP | LLKHF_INJECTED;
  const std::vector<KeyEvent> expected = {{VK_LSHIFT, up}, {VK_LCONTROL, up}, {VK_LMENU, up},
                                          {VK_RSHIFT, up}, {VK_RCONTROL, up}, {VK_RMENU, up}};
  EXPECT_EQ(seen_keys, expected);
}

}  // namespace
