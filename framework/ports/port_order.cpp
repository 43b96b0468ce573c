// Ordering the port list by text or by number.
#include "framework/ports/port_order.h"

#include <windows.h>

#include <algorithm>

namespace ports {
namespace {

// Negative, zero or positive, as the user's locale orders the texts without regard to case.
int CompareText(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

}  // namespace

PortList OrderPortList(PortList found, bool sort_by_number) {
  if (sort_by_number) {
    std::stable_sort(found.begin(), found.end(),
                     [](const PortEntry& a, const PortEntry& b) { return a.value < b.value; });
    return found;
  }
  // Kept sorted as entries arrive, so that an equal text is found where it would go.
  PortList sorted;
  sorted.reserve(found.size());
  for (PortEntry& entry : found) {
    auto place = std::lower_bound(
        sorted.begin(), sorted.end(), entry,
        [](const PortEntry& a, const PortEntry& b) { return CompareText(a.text, b.text) < 0; });
    if (place != sorted.end() && CompareText(place->text, entry.text) == 0) continue;
    sorted.insert(place, std::move(entry));
  }
  return sorted;
}

}  // namespace ports
