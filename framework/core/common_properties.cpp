// The common properties: the current device by number and name, the device count, the
// serving device's state and last result, the property page flag and the plug-in's release.
#include <windows.h>

#include "framework/core/base_dll_obj.h"
#include "framework/core/call_server.h"
#include "framework/core/common_set.h"
#include "framework/core/handler_arguments.h"
#include "framework/win/scoped_variant.h"

namespace core::common {
namespace {

// The state a written value asks for. A Boolean true asks for "on": as an integer it would
// be -1, which the device takes for "off".
// A Boolean may come by reference, directly or inside a referenced variant; a reference
// without a target is left to the conversion, which refuses it.
int32_t RequestedState(const VARIANT& value) {
  const VARIANT& plain = win::Unwrapped(value);
  if (plain.vt == VT_BOOL) return plain.boolVal != VARIANT_FALSE ? 1 : 0;
  if (plain.vt == (VT_BOOL | VT_BYREF) && plain.pboolVal)
    return *plain.pboolVal != VARIANT_FALSE ? 1 : 0;
  return ToInteger(value, L"УстройствоВключено");
}

}  // namespace

void PropertyPageEnabled(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  devices::TDevicesList& list = CallServer(caller).Devices();
  if (is_set) {
    list.SetPropertyPageEnabled(ToInteger(value, L"ДоступностьСтраницыСвойств"));
  } else {
    AssignInt(value, list.PropertyPageEnabled);
  }
}

void DeviceNumber(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  devices::TDevicesList& list = CallServer(caller).Devices();
  if (is_set) {
    // Stored as given: the dispatcher checks the number when it looks for the device.
    list.SetCurrentNumber(ToInteger(value, L"НомерУстройства"));
  } else {
    AssignInt(value, list.CurrentNumber);
  }
}

void DeviceName(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  devices::TDevicesList& list = CallServer(caller).Devices();
  if (is_set) {
    list.SetCurrentDeviceName(ToText(value, L"ИмяУстройства"));
  } else {
    Assign(value, win::ScopedVariant::FromText(list.CurrentDeviceName()));
  }
}

void DevicesQuantity(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  if (!is_set) AssignInt(value, CallServer(caller).Devices().Count());
}

void SwitchDevice(devices::TDeviceItem& device, int32_t requested) {
  device.SetLastError(0);
  if (device.EventSupport) {
    device.SetState(requested != 0 ? 1 : 0);
  } else {
    device.SetState(requested);
  }
}

void DeviceIsOn(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  devices::TDeviceItem* device = CallServer(caller).Device();
  if (!device) return;  // a read then answers an empty value
  if (!is_set) {
    device->SetLastError(0);
    AssignInt(value, device->IsSwitchedOn());
    return;
  }
  SwitchDevice(*device, RequestedState(value));
}

void Result(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  if (is_set) return;
  devices::TDeviceItem* device = CallServer(caller).Device();
  AssignInt(value, device ? device->LastError : kNoDevice);
}

void ReleaseNumber(void* caller, bool is_set, VARIANT& value, std::wstring_view) {
  if (is_set) return;
  TBaseDllObj& dll = CallServer(caller).Dll();
  dll.Release = dll.ModuleRelease();
  win::ScopedVariant release;
  release.Ptr()->vt = VT_UI2;
  release.Ptr()->uiVal = dll.Release;
  Assign(value, std::move(release));
}

}  // namespace core::common
