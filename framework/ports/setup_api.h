// The system's setup library (SetupApi.dll), bound at run time once for the module: the
// operations that the port walk uses, as typed function pointers.
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <cstddef>

namespace ports {

// Named after the exports; all stdcall, texts 8-bit in the ANSI code page.
struct SetupApi {
  HDEVINFO(WINAPI* SetupDiGetClassDevsA)
  (const GUID* class_guid, PCSTR enumerator, HWND parent, DWORD flags);
  BOOL(WINAPI* SetupDiEnumDeviceInfo)(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
  BOOL(WINAPI* SetupDiGetDeviceRegistryPropertyA)
  (HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* type, BYTE* buffer, DWORD size,
   DWORD* required);
  HKEY(WINAPI* SetupDiOpenClassRegKey)(const GUID* class_guid, REGSAM access);
};

inline constexpr size_t kSetupApiExportCount = 4;

// The export names in the order of the binding table; null past its end.
const char* SetupApiExportName(size_t index);

// The module's binding, made by the first call (from the system folder) and freed when the
// module unloads. Null when the library or one of its operations is missing; the outcome of the
// first attempt stands for the module's life.
const SetupApi* BoundSetupApi();

}  // namespace ports
