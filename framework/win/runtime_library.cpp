// Loading a library by path and resolving its exports by name.
#include "framework/win/runtime_library.h"

#include "framework/win/hresult_error.h"
#include "framework/win/text.h"

namespace win {

bool RuntimeLibrary::Load(const std::wstring& path) {
  module_.Reset();
  path_.clear();
  // No "insert the disk" box for a library on a removable or absent drive.
  UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  DWORD error = GetLastError();
  SetErrorMode(previous_mode);
  if (module == nullptr) {
    SetLastError(error);
    return false;
  }
  module_.Reset(module);
  path_ = path;
  return true;
}

RuntimeLibrary::AnyFunction RuntimeLibrary::Resolve(const char* export_name) const {
  FARPROC proc = module_ ? GetProcAddress(module_.Get(), export_name) : nullptr;
  if (proc == nullptr) {
    std::wstring library = path_.empty() ? L"(не загружена)" : path_;
    ThrowText(L"В библиотеке \"" + library + L"\" нет функции \"" + AnsiToWide(export_name) +
              L"\"");
  }
  return reinterpret_cast<AnyFunction>(proc);
}

}  // namespace win
