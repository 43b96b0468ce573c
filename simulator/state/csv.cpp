// Reading and writing the simulator's CSV files.
#include "simulator/state/csv.h"

#include <algorithm>

#include "framework/services/exceptions.h"
#include "framework/win/text.h"

namespace hrpsim {
namespace {

// Builds the message as the source, the line number and the reason, then raises it; it never
// returns.
[[noreturn]] void RaiseLineError(std::wstring_view source, size_t line, std::wstring_view what) {
  services::RaiseText(std::wstring(source) + L", строка " + std::to_wstring(line) + L": " +
                      std::wstring(what));
}

// A field needs quotes if it holds a comma, a quote or a line break, or starts or ends with a
// blank.
bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

}  // namespace

std::vector<CsvRow> ParseCsv(std::string_view text, size_t fields, std::wstring_view source) {
  // A UTF-8 byte-order mark at the very start is skipped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRow> rows;
  size_t i = 0;
  size_t line = 1;
  while (i < text.size()) {
    // Errors name the line where the row began, even when a quoted field has run across further
    // lines.
    const size_t row_line = line;
    CsvRow row;
    std::string field;
    bool quoted_field = false;
    bool row_has_text = false;
    for (;;) {
      // A quote opens a quoted field only at the start of a field; a quote inside plain text is
      // kept as text.
      if (i < text.size() && text[i] == '"' && field.empty() && !quoted_field) {
        // A quoted field runs to the next lone quote, across line breaks.
        quoted_field = row_has_text = true;
        ++i;
        for (;;) {
          if (i >= text.size()) RaiseLineError(source, row_line, L"кавычка не закрыта");
          if (text[i] == '"') {
            // A doubled quote inside quotes becomes one literal quote.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Line breaks inside quotes stay in the field but still advance the line count.
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        // After the closing quote only a comma or a line end may follow.
        if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
          RaiseLineError(source, row_line, L"после закрывающей кавычки идёт текст");
        continue;
      }
      // The end of the text or of the line closes the row, and the last field is always pushed, so
      // "a," gives two fields, the second empty.
      if (i >= text.size() || text[i] == '\n' || text[i] == '\r') {
        row.push_back(std::move(field));
        // CRLF, a lone LF and a lone CR each end one line.
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        ++line;
        break;
      }
      if (text[i] == ',') {
        row.push_back(std::move(field));
        field.clear();
        quoted_field = false;
        row_has_text = true;
        ++i;
        continue;
      }
      if (quoted_field) RaiseLineError(source, row_line, L"после закрывающей кавычки идёт текст");
      // The plain run up to the next separator or line end, taken at once: a document of
      // 100,000 records is read at every opening.
      const size_t end = std::min(text.find_first_of(",\r\n", i + 1), text.size());
      field.append(text.data() + i, end - i);
      i = end;
      row_has_text = true;
    }
    // Only a truly empty line is skipped; a line of blanks holds one field of text and is checked
    // like any other.
    if (!row_has_text) continue;  // a blank line
    // With fields = 3, a line "a,b" raises with a count of 2.
    if (row.size() != fields) {
      RaiseLineError(
          source, row_line,
          L"полей " + std::to_wstring(row.size()) + L", а нужно " + std::to_wstring(fields));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void AppendCsvRow(std::string& out, const std::string_view* fields, size_t count) {
  for (size_t f = 0; f < count; ++f) {
    if (f > 0) out += ',';
    const std::string_view field = fields[f];
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

}  // namespace hrpsim
