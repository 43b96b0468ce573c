// The plug-in module's own unit: the one plug-in object, created when the library loads and
// freed when it unloads.
#pragma once

#include "framework/core/plugin_control.h"

namespace core {

// Builds the plug-in object. `variable` is the module-wide variable that will hold it: the
// object passes that address on to its TPluginControl, which reads the object from there.
using PluginObjectFactory = TDllObjectBase* (*)(TDllObjectBase* const* variable);

// Each plug-in keeps one of these as a module-wide object next to its variable, so that the
// library's load constructs it and the library's unload destroys it.
//
// "The plug-in object is alive" is said by four module-wide variables together:
//   plugin_object       (plugins/<module>/module.cpp) the object, read by the control object
//                       through its address (TPluginControl::GetDllObject);
//   global_control      (core/plugin_control.cpp) the control object's interface, what
//                       PluginControl hands out and where models find the information
//                       interface (GlobalPluInfo);
//   registered_handler  (automation/call_handler.cpp) what both call entries run;
//   live_object         (core/base_dll_obj.cpp) the object as handlers and the registered
//                       handler find it, and how it recognises itself as the caller.
// At load, this unit's constructor creates the object, whose constructor sets global_control
// (constructing its TPluginControl, first), registered_handler (next), hands the model list
// GlobalPluInfo when it creates the device list, and sets live_object (last, once complete);
// this unit then stores the object in plugin_object.
// At unload, this unit's destructor empties plugin_object first (GetDllObject then finds
// nothing rather than a half-destroyed object) and deletes the object, whose destructor
// empties live_object (calls then fail with "no handler"), frees the device list, and
// destroys the control object, which empties global_control; the module's finalisation
// empties global_control once more. registered_handler stays: it dispatches through
// live_object, and it goes with the module's code.
class TPluginUnit {
 public:
  // Creates the object unless the variable already holds one. A failure is swallowed: the
  // variable stays empty and PluginControl hands out an empty interface, which is the only
  // sign the host receives.
  TPluginUnit(TDllObjectBase** variable, PluginObjectFactory create) noexcept;
  // Frees the object and empties the variable. The object's destructor takes down its control
  // object, which empties GlobalPluginControl.
  ~TPluginUnit();
  TPluginUnit(const TPluginUnit&) = delete;
  TPluginUnit& operator=(const TPluginUnit&) = delete;

 private:
  TDllObjectBase** variable_;
};

}  // namespace core
