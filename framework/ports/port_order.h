// The port list's entries and the order in which callers receive them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ports {

// One listed port: the text shown, and the port number (-1 when the text names none). Entries
// of the names-only form carry 0.
struct PortEntry {
  std::wstring text;
  int32_t value = 0;
  bool operator==(const PortEntry&) const = default;
};
using PortList = std::vector<PortEntry>;

// The entries in the order the walk found them, ordered for the caller. By text: ascending,
// ignoring case under the user's locale, and an entry whose text equals an earlier one's is
// dropped (the first one found stays). By number: ascending values, -1 first, duplicates kept,
// equal values in the order found.
PortList OrderPortList(PortList found, bool sort_by_number);

}  // namespace ports
