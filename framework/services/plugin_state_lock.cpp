// The module's one lock over the plug-in object's state.
#include "framework/services/plugin_state_lock.h"

namespace services {
namespace {

// Built before, and destroyed after, every other static object of the module (the plug-in
// object among them), so that no entry and no destructor ever finds it missing.
win::CriticalSection plugin_state_lock __attribute__((init_priority(101)));

}  // namespace

win::CriticalSection& PluginStateLock() noexcept { return plugin_state_lock; }

}  // namespace services
