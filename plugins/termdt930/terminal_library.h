// The terminal library Hrp.dll, bound at run time: its entry points as typed function pointers,
// one binding for the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace termdt930 {

// The entry points, named after the exports. All use the C calling convention; texts are 8-bit
// in the ANSI code page; buffers are the caller's 255 bytes. The 16-bit results and the serial
// operations' arguments are as the library declares them.
struct TerminalLibrary {
  void(__cdecl* SetSafeMode)(int32_t mode);
  void(__cdecl* SetPortMode)(int32_t mode);
  void(__cdecl* SetPortNum)(int32_t mode, int32_t port);
  int32_t(__cdecl* Connect)();
  int32_t(__cdecl* WaitConnect)(int32_t milliseconds);
  int32_t(__cdecl* Disconnect)();
  int16_t(__cdecl* DT900_ClearGoods)();
  int16_t(__cdecl* DT900_OpenGoods)();
  int16_t(__cdecl* DT900_CloseGoods)();
  int16_t(__cdecl* DT900_NewGoodsRecord)(const char* code, const char* price, const char* name);
  int16_t(__cdecl* DT900_FindFirstOrder)(char* name, int32_t* first, int32_t* second);
  int16_t(__cdecl* DT900_FindNextOrder)(char* name, int32_t* first, int32_t* second);
  int16_t(__cdecl* DT900_OpenOrder)(const char* name);
  int16_t(__cdecl* DT900_GetOrderCount)(int32_t* count);
  int16_t(__cdecl* DT900_ReadOrderRecord)(int32_t index, char* code, char* price, char* quantity);
  void(__cdecl* DT900_CloseOrder)();
  void(__cdecl* DT900_ClearOrder)(const char* name);
  // Bound with the rest, never called by the driver.
  int16_t(__cdecl* DT900_DeleteOrder)(const char* name);
  int16_t(__cdecl* DT900_FindFirstSerial)(char* name, int32_t* first, int32_t* second);
  int16_t(__cdecl* DT900_FindNextSerial)(char* name, int32_t* first, int32_t* second);
  int16_t(__cdecl* DT900_ReadSerialRecord)(int32_t index, char* serial);
  int16_t(__cdecl* DT900_OpenSerial)(const char* name);
  int16_t(__cdecl* DT900_GetSerialCount)(int32_t* count);
  void(__cdecl* DT900_CloseSerial)();
  void(__cdecl* DT900_ClearSerial)(const char* name);
  int16_t(__cdecl* DT900_DeleteSerial)(const char* name);
};

// The size of the caller's text buffers.
inline constexpr size_t kTerminalBufferSize = 255;
inline constexpr size_t kTerminalExportCount = 26;

// The export names in the order of the binding table.
const char* TerminalExportName(size_t index);

// Frees the binding, then loads Hrp.dll from the folder of this module's own file and binds
// every entry point. False when the file cannot be loaded; false, and nothing left loaded, when
// an entry point is missing or anything else fails.
bool LoadTerminalLibrary();
// The same for a library at the given full path.
bool LoadTerminalLibraryFrom(const std::wstring& path);
// Frees the library if loaded. Also done when the module unloads.
void UnloadTerminalLibrary() noexcept;

bool IsTerminalLibraryLoaded();
// The bound entry points; valid while the library is loaded.
const TerminalLibrary& BoundTerminalLibrary();

}  // namespace termdt930
