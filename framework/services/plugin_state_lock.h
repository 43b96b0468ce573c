// The one lock over the plug-in object's shared state: its device list, its devices and
// models, its settings and its event support.
//
// Who waits for what: every entry of a host thread into the module (the guarded call, the
// call entry, the slots of IPluInfo and IPluNames, of the models and of the devices) holds
// the lock for the whole call, so a second host thread waits at its entry until the first
// thread's call has returned. The thread holding it may enter again: window messages
// processed during an exchange or a dialog re-enter the plug-in on the same thread. While
// holding it the module calls out to the host (its event support and value tables), to the
// XML component and to dialogs, and waits for them; none of them may wait for another host
// thread that is itself entering the module, or both would wait for ever. The module never
// waits for a host thread while holding it.
#pragma once

#include "framework/win/critical_section.h"

namespace services {

win::CriticalSection& PluginStateLock() noexcept;

// Held for the scope of one host entry.
class PluginStateGuard {
 public:
  PluginStateGuard() noexcept : guard_(PluginStateLock()) {}

 private:
  win::CriticalSectionGuard guard_;
};

}  // namespace services
