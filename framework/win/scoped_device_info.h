// Owns a device-information list of the setup API (the set that port enumeration walks).
#pragma once

#include <windows.h>
#include <setupapi.h>

#include "framework/win/scoped_handle.h"

namespace win {

// SetupDiGetClassDevs and SetupDiCreateDeviceInfoList fail with INVALID_HANDLE_VALUE; the
// list is freed with SetupDiDestroyDeviceInfoList, never CloseHandle.
struct DeviceInfoListTraits {
  using Handle = HDEVINFO;
  static Handle Null() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { SetupDiDestroyDeviceInfoList(h); }
};

using ScopedDeviceInfoList = ScopedGeneric<DeviceInfoListTraits>;

}  // namespace win
