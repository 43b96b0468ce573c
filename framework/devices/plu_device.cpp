// The IPluDevice slots: each recovers its device item and converts every failure into
// E_UNEXPECTED with error information.
#include "framework/devices/plu_device.h"

#include <cstddef>

#include "framework/devices/device_item.h"
#include "framework/services/error_boundary.h"
#include "framework/services/exceptions.h"
#include "framework/services/plugin_state_lock.h"

namespace devices {
namespace {

// Raises a coded failure when the host passes a null result address, before anything is written;
// the slot's catch then turns it into the returned failure, so nothing is written through null.
template <typename T>
void RequireOut(T* out) {
  if (!out) services::RaiseText(L"IPluDevice: нулевой указатель результата");
}

// Recovers the item behind the interface the host calls through; the pointer must be one this
// module handed out.
TDeviceItem& Device(IPluDevice* self) { return *TDeviceItem::FromInterface(self); }

// The three IUnknown slots forward to the item's own lookup and reference count under the state
// guard, without a try block of their own.
HRESULT __stdcall QueryInterfaceSlot(IPluDevice* self, REFIID iid, void** out) noexcept {
  services::PluginStateGuard guard;
  return Device(self).QueryInterface(iid, out);
}

ULONG __stdcall AddRefSlot(IPluDevice* self) noexcept {
  services::PluginStateGuard guard;
  return Device(self).AddRef();
}

ULONG __stdcall ReleaseSlot(IPluDevice* self) noexcept {
  services::PluginStateGuard guard;
  return Device(self).Release();
}

// Only an IsSwitchedOn value of 1 reads as on; any other value gives false. The result is set to
// false first, so a call that raises leaves false in place.
HRESULT __stdcall GetSwitchedOn(IPluDevice* self, VARIANT_BOOL* on) noexcept try {
  services::PluginStateGuard guard;
  RequireOut(on);
  *on = VARIANT_FALSE;
  *on = Device(self).IsSwitchedOn() == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException();
}

HRESULT __stdcall ShowSettings(IPluDevice* self, int32_t* result) noexcept try {
  services::PluginStateGuard guard;
  RequireOut(result);
  *result = 0;
  *result = Device(self).ShowSettings();
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException();
}

HRESULT __stdcall GetSettings(IPluDevice* self, VARIANT* document) noexcept try {
  services::PluginStateGuard guard;
  RequireOut(document);
  // VariantInit gives an empty value before GetSettingsXml fills it, so a failure leaves VT_EMPTY
  // rather than the caller's uninitialised memory.
  VariantInit(document);
  Device(self).GetSettingsXml(document);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException();
}

HRESULT __stdcall Remove(IPluDevice* self, int32_t* result) noexcept try {
  services::PluginStateGuard guard;
  RequireOut(result);
  *result = 0;
  // The host holds a reference for this call, so the item survives its own Remove.
  *result = Device(self).Remove();
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException();
}

}  // namespace

const IPluDeviceVtbl kPluDeviceVtbl = {
    QueryInterfaceSlot, AddRefSlot, ReleaseSlot, GetSwitchedOn, ShowSettings, GetSettings, Remove,
};

// The host calls by position.
static_assert(offsetof(IPluDeviceVtbl, GetSwitchedOn) == 3 * sizeof(void*));
static_assert(offsetof(IPluDeviceVtbl, ShowSettings) == 4 * sizeof(void*));
static_assert(offsetof(IPluDeviceVtbl, GetSettings) == 5 * sizeof(void*));
static_assert(offsetof(IPluDeviceVtbl, Remove) == 6 * sizeof(void*));
// The size check fails the build when a slot is added to or dropped from the interface without
// this table following.
static_assert(sizeof(IPluDeviceVtbl) == 7 * sizeof(void*));

}  // namespace devices
