// Reading a port's number out of the name the system shows for it, such as
// "Последовательный порт (COM3)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ports {

// The number after the first "(COM" (found ignoring case), up to a closing parenthesis: 3 for
// "... (COM3)", 12 for "... (com12)". -1 when the name has no "(COM", nothing follows it, or
// what follows is not a decimal number.
int32_t PortNumberFromName(std::wstring_view name);

// The name before its first "(COM", the blank before the parenthesis included; the whole name
// when it has none.
std::wstring PortNameWithoutNumber(std::wstring_view name);

}  // namespace ports
