// A library bound at run time: the one holder of its module handle and the one place that looks
// up its exports.
#pragma once

#include <windows.h>

#include <string>

#include "framework/win/scoped_handle.h"

namespace win {

class RuntimeLibrary {
 public:
  RuntimeLibrary() = default;
  RuntimeLibrary(RuntimeLibrary&&) = default;
  RuntimeLibrary& operator=(RuntimeLibrary&&) = default;

  // Loads the library by its full path, after freeing the one held. False when the file cannot
  // be loaded (missing, not a module, a dependency missing); GetLastError tells why.
  bool Load(const std::wstring& path);
  void Unload() { module_.Reset(); }
  bool IsLoaded() const { return module_.IsValid(); }
  HMODULE Get() const { return module_.Get(); }

  // The export as the caller's typed function pointer. A missing export (or no library) raises
  // 20000 naming the export and the library.
  template <typename FunctionPointer>
  FunctionPointer Bind(const char* export_name) const {
    // The export's real type is the caller's to know; GetProcAddress only hands out an address.
    return reinterpret_cast<FunctionPointer>(Resolve(export_name));
  }

 private:
  using AnyFunction = void (*)();
  AnyFunction Resolve(const char* export_name) const;

  ScopedHmodule module_;
  std::wstring path_;
};

}  // namespace win
