// Formatting and appending the exchange log's lines.
#include "simulator/state/exchange_log.h"

#include <windows.h>

#include <cstdio>

#include "framework/win/whole_file.h"

namespace hrpsim {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

void ExchangeLog::Add(const std::wstring& file, std::string_view line, bool per_record) {
  if (file != file_) {
    Flush();
    file_ = file;
  }
  pending_.append(line);
  pending_ += "\r\n";
  if (!per_record || pending_.size() >= kFlushSize) Flush();
}

void ExchangeLog::Flush() {
  if (pending_.empty() || file_.empty()) return;
  std::string lines;
  lines.swap(pending_);
  win::AppendToFile(file_, lines.data(), lines.size());
}

std::string QuoteForLog(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\"\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string LogTimestamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay,
           t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

}  // namespace hrpsim
