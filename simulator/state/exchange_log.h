// The exchange log: one line per call of the library, appended to exchange.log of the state
// folder, so that an integrator sees what a driver did and a test can count the calls.
#pragma once

#include <string>
#include <string_view>

namespace hrpsim {

// A line reads "<date> <time>.<ms> <call>(<arguments>) = <result>[ -> <out values>][ -- <why>]",
// for example
//   2026-01-15 10:42:07.031 DT900_NewGoodsRecord("4600000000017", "89.9", "Молоко 1 л") = 1
// Texts are quoted (a quote doubled, line breaks as \r \n \t) and UTF-8.
class ExchangeLog {
 public:
  ExchangeLog() = default;
  ExchangeLog(const ExchangeLog&) = delete;
  ExchangeLog& operator=(const ExchangeLog&) = delete;

  // Adds a line for the file. Lines of an upload's records stay in memory until a buffer's worth
  // has gathered or another call comes, so that an upload does not cost a file write per
  // record; every other call reaches the file before it returns.
  void Add(const std::wstring& file, std::string_view line, bool per_record);
  // Writes what is pending; a failure raises, and the pending lines are dropped either way.
  void Flush();

 private:
  std::wstring file_;
  std::string pending_;
};

// The argument forms of a log line; the Append forms write into a line being built, so that
// an upload's 100,000 lines make no text of their own.
std::string QuoteForLog(std::string_view utf8);
void AppendQuotedForLog(std::string& out, std::string_view utf8);
std::string LogTimestamp();
void AppendLogTimestamp(std::string& out);

}  // namespace hrpsim
