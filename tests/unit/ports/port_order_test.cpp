// Ordering the found ports, and choosing a device's display name; no system devices involved.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/ports/device_name.h"
#include "framework/ports/port_order.h"

namespace {

using ports::PortEntry;
using ports::PortList;

std::wstring Texts(const PortList& list) {
  std::wstring texts;
  for (const PortEntry& e : list) texts += e.text + L"=" + std::to_wstring(e.value) + L"; ";
  return texts;
}

TEST(OrderPortList, ByTextIgnoresCaseAndKeepsTheFirstOfEqualTexts) {
  ASSERT_EQ(GetUserDefaultLCID(), 0x0419u) << "the suite runs under the Russian locale";
  const PortList found = {
      {L"Порт Б (COM5)", 5},    {L"порт а (COM2)", 2},
      {L"ПОРТ Б (com5)", 50},  // equal to the first ignoring case: dropped, the first stays
      {L"Bluetooth (COM9)", 9}, {L"порт б (COM5)", 500},
      {L"Порт в", -1},
  };
  const PortList expected = {
      {L"Bluetooth (COM9)", 9},
      {L"порт а (COM2)", 2},
      {L"Порт Б (COM5)", 5},
      {L"Порт в", -1},
  };
  const PortList ordered = ports::OrderPortList(found, false);
  EXPECT_EQ(ordered, expected) << testing::PrintToString(Texts(ordered));
}

TEST(OrderPortList, ByNumberPutsMinusOneFirstAndKeepsDuplicates) {
  const PortList found = {
      {L"Порт (COM12)", 12}, {L"Модем", -1}, {L"Порт (COM3)", 3},
      {L"Порт (COM3)", 3},   {L"Ports", -1}, {L"Порт (COM1)", 1},
  };
  // Equal values in the order found.
  const PortList expected = {
      {L"Модем", -1},      {L"Ports", -1},      {L"Порт (COM1)", 1},
      {L"Порт (COM3)", 3}, {L"Порт (COM3)", 3}, {L"Порт (COM12)", 12},
  };
  const PortList ordered = ports::OrderPortList(found, true);
  EXPECT_EQ(ordered, expected) << testing::PrintToString(Texts(ordered));
}

TEST(OrderPortList, EmptyStaysEmpty) {
  EXPECT_TRUE(ports::OrderPortList({}, false).empty());
  EXPECT_TRUE(ports::OrderPortList({}, true).empty());
}

struct NameCase {
  const char* what;
  std::map<uint32_t, std::wstring> properties;
  std::wstring name;
};

// Wine always answers the class name (7) for a port, so a device without any name property
// cannot be registered there; a reader stands in for the device.
TEST(DeviceDisplayName, TakesTheFirstNonEmptyPropertyInTheirOrder) {
  const std::wstring long_name = std::wstring(300, L'я') + L" (COM4)";
  const NameCase cases[] = {
      {"friendly name first",
       {{12, L"Порт (COM3)"}, {0, L"Описание"}, {7, L"Ports"}},
       L"Порт (COM3)"},
      {"then the description",
       {{12, L""}, {0, L"Описание (COM4)"}, {7, L"Ports"}},
       L"Описание (COM4)"},
      {"then the class name",
       {{7, L"Ports"}, {8, L"{4D36E978-E325-11CE-BFC1-08002BE10318}"}},
       L"Ports"},
      {"then the class GUID",
       {{8, L"{4D36E978-E325-11CE-BFC1-08002BE10318}"}},
       L"{4D36E978-E325-11CE-BFC1-08002BE10318}"},
      {"none at all", {}, L"<Unknown Device>"},
      {"other codes are not names", {{1, L"hardware id"}, {13, L"location"}}, L"<Unknown Device>"},
      {"cut to 255 characters", {{12, long_name}}, std::wstring(255, L'я')},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> asked;
    const std::wstring name = ports::DeviceDisplayName([&](uint32_t code) {
      asked.push_back(code);
      auto it = c.properties.find(code);
      return it == c.properties.end() ? std::wstring() : it->second;
    });
    EXPECT_EQ(name, c.name);
    // Asked in their order, and no further than the first one that answers.
    const std::vector<uint32_t> order = {12, 0, 7, 8};
    ASSERT_LE(asked.size(), order.size());
    EXPECT_TRUE(std::equal(asked.begin(), asked.end(), order.begin()))
        << testing::PrintToString(asked);
  }
}

}  // namespace
