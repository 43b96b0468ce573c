// The system operations that the USB printer list walks with, bound at run time: five of the
// setup library and the device status query of the configuration manager.
#pragma once

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstddef>

#include "framework/win/runtime_library.h"

namespace termblank {

// Named after the exports; all stdcall, texts 8-bit in the ANSI code page.
struct UsbPrintApi {
  HDEVINFO(WINAPI* SetupDiGetClassDevsA)
  (const GUID* class_guid, PCSTR enumerator, HWND parent, DWORD flags);
  BOOL(WINAPI* SetupDiEnumDeviceInterfaces)
  (HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interface_class, DWORD index,
   SP_DEVICE_INTERFACE_DATA* interface_data);
  BOOL(WINAPI* SetupDiDestroyDeviceInfoList)(HDEVINFO set);
  BOOL(WINAPI* SetupDiGetDeviceInterfaceDetailA)
  (HDEVINFO set, SP_DEVICE_INTERFACE_DATA* interface_data,
   SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detail_size, DWORD* required,
   SP_DEVINFO_DATA* device);
  BOOL(WINAPI* SetupDiGetDeviceRegistryPropertyA)
  (HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* type, BYTE* buffer, DWORD size,
   DWORD* required);
  CONFIGRET(WINAPI* CM_Get_DevNode_Status)
  (ULONG* status, ULONG* problem, DEVINST device, ULONG flags);
};

inline constexpr size_t kUsbPrintApiExportCount = 6;

// The export names in the order of the binding table; null past its end.
const char* UsbPrintApiExportName(size_t index);

// Both libraries with their operations, held for as long as the binding lives.
class UsbPrintBinding {
 public:
  // Binds both libraries, all or nothing; false (and nothing held) when a library or one of
  // its operations is missing. Binding again while bound does nothing.
  bool Bind() noexcept;
  bool IsBound() const { return bound_; }
  const UsbPrintApi& Api() const { return api_; }

 private:
  win::RuntimeLibrary setup_library_;
  win::RuntimeLibrary config_manager_;
  UsbPrintApi api_{};
  bool bound_ = false;
};

}  // namespace termblank
