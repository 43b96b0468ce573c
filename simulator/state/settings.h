// The simulated terminal's faults and link behaviour: settings.txt of the state folder, read at
// every Connect.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hrpsim {

struct Settings {
  bool connect_fails = false;
  // WaitConnect completes the connection at this wait (1: the first); 0: never.
  int waits_to_connect = 1;
  // WaitConnect really waits the milliseconds it is given while it does not connect.
  bool wait_sleeps = false;
  // Every call takes this long, as over a slow link.
  int delay_ms = 0;
  // COM port numbers that are absent: Connect fails in COM port mode on one of them.
  std::set<int> absent_ports;
  // Operation name (as exported, without "DT900_") to the call, counted from 1, that fails.
  std::map<std::string, int> fail_at;
  // OpenOrder of this document fails.
  std::string fail_open_order;
  bool has_fail_open_order = false;
};

// One "key = value" line of the file; lines starting with "#" and blank lines are skipped.
struct SettingLine {
  std::string key;
  std::string value;
};

// The operations whose k-th call a "fail.<name> = k" line makes fail.
const std::vector<std::string_view>& FaultableOperations();

// Splits the text into its lines; a line without "=" raises a message with its number.
std::vector<SettingLine> SplitSettings(std::string_view text);
// Reads the lines; an unknown key or a value out of range raises a message naming them.
Settings ReadSettings(const std::vector<SettingLine>& lines);
// The text of the lines, one "key = value" a line, in the order given.
std::string JoinSettings(const std::vector<SettingLine>& lines);

}  // namespace hrpsim
