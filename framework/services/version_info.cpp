// Version resource reading through the platform's version services.
#include "framework/services/version_info.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "framework/win/module.h"
#include "framework/win/scoped_handle.h"

namespace services {
namespace {

// The value under a sub-block path, or null when the resource has none.
const void* QueryValue(const std::vector<unsigned char>& resource, const std::wstring& path,
                       UINT* length) {
  void* value = nullptr;
  *length = 0;
  // VerQueryValueW does not write to the block; its parameter is only declared non-const.
  if (!VerQueryValueW(const_cast<unsigned char*>(resource.data()), path.c_str(), &value,
                      length) ||
      value == nullptr)
    return nullptr;
  return value;
}

// A module's full path, however long: the buffer grows until the name fits.
std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring ThisModulePath() { return ModulePath(win::ThisModule()); }

// A 16-bit resource names its key in 8-bit characters, so its first key byte is printable; in a
// 32-bit one that byte is the high half of the value type.
bool Is16BitResource(const unsigned char* resource) { return resource[4] >= ' '; }

}  // namespace

TVersionInfo::TVersionInfo(std::wstring file_name) : file_name_(std::move(file_name)) {
  ReadFile();
}

void TVersionInfo::ReadFile() {
  DWORD handle = 0;
  resource_size_ = GetFileVersionInfoSizeW(file_name_.c_str(), &handle);
  handle_ = handle;
  if (resource_size_ != 0) {
    resource_.resize(resource_size_);
    valid_ =
        GetFileVersionInfoW(file_name_.c_str(), handle_, resource_size_, resource_.data()) != 0;
    if (!valid_) resource_.clear();
  }

  file_size_pending_ = true;
  FileSize();
}

TVersionInfo TVersionInfo::ForLoadedModule(HMODULE module) {
  TVersionInfo info;
  info.file_name_ = ModulePath(module);
  // Reading the file maps it once more and parses its resource directory, a good part of a
  // millisecond at every load of a plug-in; the image already holds the resource.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), VS_FILE_INFO);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD length = found ? SizeofResource(module, found) : 0;
  if (bytes == nullptr || length < 6) {
    info.file_size_pending_ = true;
    return info;
  }
  if (Is16BitResource(bytes)) {
    // The version service converts those on reading; leave that to it.
    info.ReadFile();
    return info;
  }
  // The buffer the version service fills from the file: twice the resource and four bytes, the
  // resource at its start and the "FE2X" mark after its own length, the rest zero.
  const WORD own_length = *reinterpret_cast<const WORD*>(bytes);
  info.resource_size_ = length * 2 + 4;
  info.resource_.assign(info.resource_size_, 0);
  std::copy(bytes, bytes + length, info.resource_.begin());
  if (own_length + 4u <= info.resource_size_)
    std::copy_n("FE2X", 4, info.resource_.begin() + own_length);
  info.valid_ = true;
  info.file_size_pending_ = true;
  return info;
}

uint32_t TVersionInfo::FileSize() const {
  if (file_size_pending_) {
    WIN32_FIND_DATAW found{};
    win::ScopedFindHandle search(FindFirstFileW(file_name_.c_str(), &found));
    file_size_ = search ? found.nFileSizeLow : 0;
    file_size_pending_ = false;
  }
  return file_size_;
}

std::wstring TVersionInfo::Translation() const {
  if (!valid_) return {};
  UINT length = 0;
  const auto* pair =
      static_cast<const WORD*>(QueryValue(resource_, L"\\VarFileInfo\\Translation", &length));
  if (pair == nullptr || length < 2 * sizeof(WORD)) return {};
  wchar_t text[9];
  swprintf(text, 9, L"%04X%04X", pair[0], pair[1]);
  return text;
}

std::wstring TVersionInfo::StringValue(std::wstring_view key) const {
  if (!valid_) return {};
  UINT length = 0;
  std::wstring path = L"\\StringFileInfo\\" + Translation() + L"\\" + std::wstring(key);
  const auto* value = static_cast<const wchar_t*>(QueryValue(resource_, path, &length));
  if (value == nullptr || length == 0) return {};
  // The length counts characters and may include the terminating zero.
  return std::wstring(value, wcsnlen(value, length));
}

const VS_FIXEDFILEINFO* TVersionInfo::FixedInfo() const {
  if (!valid_) return nullptr;
  if (!fixed_info_looked_up_) {
    UINT length = 0;
    const void* value = QueryValue(resource_, L"\\", &length);
    fixed_info_ = value != nullptr && length >= sizeof(VS_FIXEDFILEINFO)
                     ? static_cast<const VS_FIXEDFILEINFO*>(value)
                     : nullptr;
    fixed_info_looked_up_ = true;
  }
  return fixed_info_;
}

TFileVersionNumbers TVersionInfo::FileVersionNumbers() const {
  const VS_FIXEDFILEINFO* fixed = FixedInfo();
  if (fixed == nullptr) return {};
  return {fixed->dwFileVersionMS, fixed->dwFileVersionLS};
}

std::wstring TVersionInfo::FileVersion() const {
  std::wstring text = StringValue(L"FileVersion");
  if (!text.empty() || !valid_) return text;
  TFileVersionNumbers numbers = FileVersionNumbers();
  return std::to_wstring(HIWORD(numbers.High)) + L"." + std::to_wstring(LOWORD(numbers.High)) +
         L"." + std::to_wstring(HIWORD(numbers.Low)) + L"." + std::to_wstring(LOWORD(numbers.Low));
}

std::wstring TVersionInfo::OwnFileName() { return ThisModulePath(); }

TVersionInfo TVersionInfo::ForOwnModule() { return ForLoadedModule(win::ThisModule()); }

const TVersionInfo& TVersionInfo::OwnModule() {
  static const TVersionInfo own = ForOwnModule();
  return own;
}

std::wstring TVersionInfo::ModuleFileName(bool bare) {
  std::wstring path = ThisModulePath();
  if (!bare) return path;
  size_t folder_end = path.find_last_of(L"\\/");
  std::wstring name = folder_end == std::wstring::npos ? path : path.substr(folder_end + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

}  // namespace services
