// Loading the keyboard layout at library load and releasing the modifier keys at unload.
#include "keyboard_state.h"

#include <windows.h>

namespace termdt930 {
namespace {

constexpr BYTE kModifierKeys[] = {VK_LSHIFT, VK_LCONTROL, VK_LMENU,
                                  VK_RSHIFT, VK_RCONTROL, VK_RMENU};

}  // namespace

// Both run under the system's loader lock (from the library's initialisation and finalisation).
// That is safe here: user32 is a static import, initialised before this module and detached
// after it, and neither call waits for another thread. A layout load only reads the layout
// into the session; a key event is queued to the system's input stream and returns at once,
// even with a low-level keyboard hook installed (the hook runs later, in its own thread's
// message loop). Neither loads a library or takes a lock that a loading thread could hold.
TKeyboardState::TKeyboardState() noexcept { LoadKeyboardLayoutA("00000409", KLF_NOTELLSHELL); }

TKeyboardState::~TKeyboardState() {
  // Plain key-ups (scan code 0, no extended-key flag): each names its key by virtual-key code.
  for (BYTE key : kModifierKeys) keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace termdt930
