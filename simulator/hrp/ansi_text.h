// The callers' 8-bit texts (the ANSI code page) and the simulator's UTF-8, converted directly:
// an upload or a document read converts three texts a record, mostly digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hrpsim {

// Appends the zero-terminated 8-bit text as UTF-8, exactly as a conversion through UTF-16 would.
void AppendAnsiAsUtf8(std::string& out, const char* text);

// The UTF-8 text in the code page, cut to `limit` bytes, zero-terminated in `buffer`.
void CopyUtf8AsAnsi(char* buffer, size_t limit, std::string_view utf8);

}  // namespace hrpsim
