// The one running exchange of the module.
#include "plugins/termdt930/terminal_exchange.h"

#include "framework/devices/device_item.h"

namespace termdt930 {
namespace {

// Calls re-enter on the thread that runs the exchange (the host calls the plug-in from the
// thread whose messages are pumped), so a flag is all it takes.
bool running = false;

}  // namespace

TerminalExchange::TerminalExchange(devices::TDeviceItem& device) {
  if (running) return;
  // An exchange's device is on, so it holds a share and joining cannot fail. The settings
  // dialog's test may run for a device that is off: there a failed join (no library) leaves
  // the device's own Open to report it.
  library_.Acquire();
  running = true;
  device_ = &device;
  device_->AddRef();
}

TerminalExchange::~TerminalExchange() {
  if (!device_) return;
  running = false;
  library_.Reset();
  device_->Release();
}

bool TerminalExchange::Running() { return running; }

}  // namespace termdt930
