// Formatting and appending the exchange log's lines.
#include "simulator/state/exchange_log.h"

#include <windows.h>

#include <cstdio>

#include "framework/win/whole_file.h"

namespace hrpsim {
namespace {

// A file append costs far more than the lines it carries; the lines wait for the next other
// call anyway, so the buffer only bounds the memory they take.
constexpr size_t kFlushSize = 1024 * 1024;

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
  std::string out;
  AppendQuotedForLog(out, utf8);
  return out;
}

void AppendQuotedForLog(std::string& out, std::string_view utf8) {
  out += '"';
  size_t plain = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char* escaped = nullptr;
    switch (utf8[i]) {
      case '"':
        escaped = "\"\"";
        break;
      case '\r':
        escaped = "\\r";
        break;
      case '\n':
        escaped = "\\n";
        break;
      case '\t':
        escaped = "\\t";
        break;
      default:
        continue;
    }
    out.append(utf8.data() + plain, i - plain);
    out += escaped;
    plain = i + 1;
  }
  out.append(utf8.data() + plain, utf8.size() - plain);
  out += '"';
}

std::string LogTimestamp() {
  std::string out;
  AppendLogTimestamp(out);
  return out;
}

void AppendLogTimestamp(std::string& out) {
  // Many lines share a millisecond during a transfer: the local time is asked for and written
  // once per millisecond of the system clock, which is much cheaper to read. The library's
  // callers hold its lock, so the cache has one writer at a time.
  static ULONGLONG last_tick = 0;
  static char text[32];
  static int length = 0;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG tick =
      ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
  if (tick != last_tick || length <= 0) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    length = snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                      t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    last_tick = tick;
  }
  out.append(text, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace hrpsim
