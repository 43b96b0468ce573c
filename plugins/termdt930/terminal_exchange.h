// One exchange with the terminal at a time. The driver pumps window messages in the middle of
// an exchange (while it waits for the link and after every record), so a host call can re-enter
// the module then; such a call must neither start a second exchange on the one link nor pull
// the device or the library from under the running one.
#pragma once

#include <cstdint>

#include "plugins/termdt930/terminal_library_users.h"

namespace devices {
class TDeviceItem;
}

namespace termdt930 {

// What a call answers that would touch the link while an exchange runs: switching a Casio
// device on or off, or starting another exchange. Outside the 0 to 15 of the driver's own
// codes, with a text of its own.
inline constexpr int32_t kTerminalBusy = 17;

// Held on the stack for the length of one exchange (connect, transfer, disconnect). It keeps
// the device alive (a re-entrant call may remove it from its list) and holds a share of the
// library (so that nothing can free it before the exchange disconnects).
class TerminalExchange {
 public:
  explicit TerminalExchange(devices::TDeviceItem& device);
  ~TerminalExchange();
  TerminalExchange(const TerminalExchange&) = delete;
  TerminalExchange& operator=(const TerminalExchange&) = delete;

  // False when another exchange runs: this one must not go on, and it holds nothing.
  bool Claimed() const { return device_ != nullptr; }

  // An exchange is running somewhere in the module.
  static bool Running();

 private:
  devices::TDeviceItem* device_ = nullptr;
  TerminalLibraryUse library_;
};

}  // namespace termdt930
