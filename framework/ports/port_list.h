// The ports present on the computer, as the dialogs and the port manager offer them.
#pragma once

#include "framework/ports/port_order.h"

namespace ports {

// Which devices are listed: the serial port interface, the parallel port interface, or every
// device of the setup class "Ports".
enum class PortKind { kSerial = 0, kParallel = 1, kPortsClass = 2 };

// A new list owned by the caller, of the devices of the kind, each under its display name with
// its port number (or, names-only, under the name without "(COMn)" and 0), ordered as
// OrderPortList says. Any other kind, a missing setup library or a failing system call gives
// an empty or shorter list; nothing is raised.
PortList GetPortList(int kind, bool names_only, bool sort_by_number) noexcept;

}  // namespace ports
