// The terminal module's touch on the desktop's keyboard: the English (United States) layout
// loaded when the library loads, and every modifier key released when it unloads.
#pragma once

namespace termdt930 {

// The module keeps one as a module-wide object, defined before its plug-in unit: objects of one
// file are destroyed in reverse order, so the key-ups come after the plug-in object is freed.
class TKeyboardState {
 public:
  // Loads layout "00000409" without activating it; the result is not needed and a failure is
  // ignored.
  TKeyboardState() noexcept;
  // Sends a key-up for left Shift, Ctrl and Alt, then right Shift, Ctrl and Alt, whatever
  // their state, so that no modifier stays down in the host once the module is gone.
  ~TKeyboardState();
  TKeyboardState(const TKeyboardState&) = delete;
  TKeyboardState& operator=(const TKeyboardState&) = delete;
};

}  // namespace termdt930
