// The termdt930 module's own unit: its plug-in object, created when the library loads and freed
// when it unloads.
#include "framework/core/plugin_unit.h"
#include "keyboard_state.h"
#include "plugins/termdt930/dll_casio_dt900.h"

namespace {

// Defined before the plug-in unit: constructed first, destroyed after the plug-in object is freed.
termdt930::TKeyboardState keyboard_state;

// The library's one plug-in object. The control object reads it through this variable's
// address, so it sees the object only while the variable holds it.
core::TDllObjectBase* plugin_object = nullptr;

core::TDllObjectBase* CreatePluginObject(core::TDllObjectBase* const* variable) {
  return new termdt930::TDllCasio_DT900(variable);
}

core::TPluginUnit plugin_unit(&plugin_object, &CreatePluginObject);

}  // namespace
