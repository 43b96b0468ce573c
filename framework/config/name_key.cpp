// Sort keys of names under the locale, ignoring case.
#include "framework/config/name_key.h"

namespace config {

std::string NameKey(std::wstring_view name, LCID locale) {
  if (name.empty()) return std::string();
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(name.size());
  // Most keys fit a small buffer; the size query is the second try only.
  std::string key(name.size() * 4 + 16, '\0');
  int written = LCMapStringW(locale, kFlags, name.data(), length,
                             reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()));
  if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = LCMapStringW(locale, kFlags, name.data(), length, nullptr, 0);
    if (needed <= 0) return std::string();
    key.assign(static_cast<size_t>(needed), '\0');
    written = LCMapStringW(locale, kFlags, name.data(), length,
                           reinterpret_cast<LPWSTR>(key.data()), needed);
  }
  if (written <= 0) return std::string();
  // The count is of bytes for a sort key; the key ends with its own zero byte.
  key.resize(static_cast<size_t>(written));
  return key;
}

}  // namespace config
