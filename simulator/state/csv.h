// The simulator's CSV: UTF-8 lines of comma-separated fields, quoted where a field holds a comma,
// a quote or a line break ("" is one quote inside quotes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hrpsim {

using CsvRow = std::vector<std::string>;

// Every non-blank line as its fields. A leading byte-order mark and line ends of either kind are
// accepted. An unterminated quote, or a line whose field count is not `fields`, raises a message
// naming `source` and the line number.
std::vector<CsvRow> ParseCsv(std::string_view text, size_t fields, std::wstring_view source);

// Appends one row and a line feed.
void AppendCsvRow(std::string& out, const std::string_view* fields, size_t count);

}  // namespace hrpsim
