// Reading and writing the fault settings.
#include "simulator/state/settings.h"

#include <algorithm>
#include <charconv>

#include "framework/services/exceptions.h"
#include "framework/win/text.h"

namespace hrpsim {
namespace {

constexpr std::string_view kFailPrefix = "fail.";

// Strips blanks and tabs at both ends, plus a trailing CR, so CRLF lines split at LF lose their
// CR.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

[[noreturn]] void RaiseBadValue(const SettingLine& line, std::wstring_view expected) {
  services::RaiseText(L"Настройка \"" + win::Utf8ToWide(line.key) + L"\": значение \"" +
                      win::Utf8ToWide(line.value) + L"\" не подходит, нужно " +
                      std::wstring(expected));
}

// The whole value must be a decimal integer: "5x", "", a leading "+" or blank, or a number beyond
// int all raise, as does one below the minimum.
int ReadCount(const SettingLine& line, int minimum) {
  int value = 0;
  const char* end = line.value.data() + line.value.size();
  auto [p, error] = std::from_chars(line.value.data(), end, value);
  if (error != std::errc() || p != end || value < minimum)
    RaiseBadValue(line, L"целое число не меньше " + std::to_wstring(minimum));
  return value;
}

// Only the exact lowercase words are accepted.
bool ReadYesNo(const SettingLine& line) {
  if (line.value == "yes") return true;
  if (line.value == "no") return false;
  RaiseBadValue(line, L"yes или no");
}

// Items are comma-separated and trimmed; empty items are skipped, so "3,,5," gives {3, 5} and an
// empty value gives no ports.
std::set<int> ReadPorts(const SettingLine& line) {
  std::set<int> ports;
  std::string_view rest = line.value;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // The item keeps the key, so an error names absent_ports and shows the bad item alone.
    SettingLine one{line.key, std::string(Trim(rest.substr(0, comma)))};
    if (!one.value.empty()) ports.insert(ReadCount(one, 1));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ports;
}

}  // namespace

// Names that a fail.<name> line accepts with a call number; OpenOrder is read separately, by
// document name.
const std::vector<std::string_view>& FaultableOperations() {
  static const std::vector<std::string_view> operations = {
      "ClearGoods",    "OpenGoods",     "NewGoodsRecord",  "CloseGoods", "FindFirstOrder",
      "FindNextOrder", "GetOrderCount", "ReadOrderRecord", "Disconnect"};
  return operations;
}

std::vector<SettingLine> SplitSettings(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<SettingLine> lines;
  // Every line is numbered, including blanks and comments, so an error points at the right line of
  // the file.
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A comment marker counts only at the start of the trimmed line; a "#" later on is part of the
    // value.
    if (line.empty() || line.front() == '#') continue;
    // The split is at the first "=", so any later "=" belongs to the value.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      services::RaiseText(L"Файл настроек, строка " + std::to_wstring(number) +
                          L": нет знака \"=\"");
    }
    lines.push_back(
        {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
  }
  return lines;
}

// A later line overrides an earlier one with the same key; absent_ports is replaced as a whole,
// while fail_at gathers one entry per operation.
Settings ReadSettings(const std::vector<SettingLine>& lines) {
  Settings settings;
  for (const SettingLine& line : lines) {
    const std::string& key = line.key;
    if (key == "connect") {
      if (line.value != "fail" && line.value != "ok") RaiseBadValue(line, L"fail или ok");
      settings.connect_fails = line.value == "fail";
    } else if (key == "wait_connect") {
      // "never" maps to 0, which WaitConnect reads as never connecting.
      settings.waits_to_connect = line.value == "never" ? 0 : ReadCount(line, 1);
    } else if (key == "wait_sleeps") {
      settings.wait_sleeps = ReadYesNo(line);
    } else if (key == "delay_ms") {
      settings.delay_ms = ReadCount(line, 0);
    } else if (key == "absent_ports") {
      settings.absent_ports = ReadPorts(line);
    } else if (key == "fail.OpenOrder") {
      // The value is taken as written, as a document name, and may be empty.
      settings.fail_open_order = line.value;
      settings.has_fail_open_order = true;
    } else if (key.starts_with(kFailPrefix) &&
               std::ranges::find(FaultableOperations(),
                                 std::string_view(key).substr(kFailPrefix.size())) !=
                   FaultableOperations().end()) {
      // The call number must be at least 1, since call counters start at 1.
      settings.fail_at[key.substr(kFailPrefix.size())] = ReadCount(line, 1);
    } else {
      services::RaiseText(L"Неизвестная настройка \"" + win::Utf8ToWide(key) + L"\"");
    }
  }
  return settings;
}

std::string JoinSettings(const std::vector<SettingLine>& lines) {
  std::string text;
  // The blanks around "=" are written for reading; SplitSettings trims them away again.
  for (const SettingLine& line : lines) text += line.key + " = " + line.value + "\n";
  return text;
}

}  // namespace hrpsim
