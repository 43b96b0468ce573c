// The settings dialog's pure part: which entry the stored port selects, and what a choice
// stores, above all when no entry is selected.
#include "plugins/termdt930/settings_dialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using termdt930::CasioConnection;
using termdt930::ChosenConnection;
using termdt930::EntryForPort;

// Entries 0 and 2 both hold port 3, and the modem entry holds -1. So the cases check that a
// repeated port picks the first entry, and that -1 matches like any other number.
const ports::PortList kPorts = {{L"Bluetooth (COM3)", 3},
                                {L"Модем", -1},
                                {L"Последовательный порт (COM3)", 3},
                                {L"USB (COM7)", 7}};

TEST(CasioSettingsChoice, TheStoredPortSelectsItsFirstEntry) {
  struct Case {
    int32_t port;
    std::optional<size_t> entry;
  } cases[] = {{3, 0}, {7, 3}, {-1, 1}, {0, std::nullopt}, {5, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(EntryForPort(kPorts, c.port), c.entry);
  }
  // An empty list selects nothing, whatever the port.
  EXPECT_EQ(EntryForPort({}, 3), std::nullopt);
}

// The stored connection is {1, 9}. With no selection, no entries, or index 4 (past entries 0 to
// 3), the result is that stored value unchanged. With infrared on, the first field becomes 0 while
// the port still comes from entry 0.
TEST(CasioSettingsChoice, NoSelectedEntryKeepsTheStoredPort) {
  const CasioConnection stored = {1, 9};
  struct Case {
    const char* label;
    bool infrared;
    ports::PortList entries;
    std::optional<size_t> selected;
    CasioConnection chosen;
  } cases[] = {
      {"a port chosen", false, kPorts, 3, {1, 7}},
      {"infrared keeps the selected entry's port", true, kPorts, 0, {0, 3}},
      {"entries but none selected", false, kPorts, std::nullopt, {1, 9}},
      {"no entries", false, {}, std::nullopt, {1, 9}},
      {"a selection past the entries", false, kPorts, 4, {1, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ChosenConnection(stored, c.infrared, c.entries, c.selected), c.chosen);
  }
}

}  // namespace
