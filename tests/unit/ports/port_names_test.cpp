// Port numbers and bare names read out of display names.
#include "framework/ports/port_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  const wchar_t* name;
  int32_t number;
};

TEST(PortNumberFromName, ReadsTheNumberAfterTheMarker) {
  const NumberCase cases[] = {
      {L"Последовательный порт (COM1)", 1},
      {L"Bluetooth-порт (com12)", 12},  // the marker is found whatever its case
      {L"Порт (Com255)", 255},
      {L"(COM3)", 3},
      {L"Порт (COM7", 7},                   // no closing parenthesis: everything after the marker
      {L"Порт (COM4) на плате (COM9)", 4},  // the first marker counts
      {L"Порт (COM)", -1},
      {L"Порт (COM", -1},  // nothing after the marker
      {L"Порт принтера (LPT1)", -1},
      {L"Модем COM5", -1},  // no parenthesis before COM
      {L"Порт (COMA)", -1},
      {L"Порт (COM 3)", -1},
      {L"Порт (COM3x)", -1},
      {L"Порт (COM99999999999)", -1},  // beyond 32 bits
      {L"Порт (COM2147483647)", 2147483647},
      {L"", -1},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "name #" << (&c - cases));
    EXPECT_EQ(ports::PortNumberFromName(c.name), c.number);
  }
}

TEST(PortNumberFromName, LooksAtMostAtTheTextRightAfterTheMarker) {
  // Only the first 260 characters after the marker are read: the digits beyond them, and the
  // parenthesis, are not.
  EXPECT_EQ(ports::PortNumberFromName(L"(COM" + std::wstring(258, L'0') + L"123)"), 12);
  EXPECT_EQ(ports::PortNumberFromName(L"(COM" + std::wstring(258, L'0') + L"1)"), 1);
}

struct BareNameCase {
  const wchar_t* name;
  const wchar_t* bare;
};

TEST(PortNameWithoutNumber, KeepsWhatPrecedesTheMarker) {
  const BareNameCase cases[] = {
      {L"Последовательный порт (COM1)", L"Последовательный порт "},  // the blank stays
      {L"Bluetooth-порт(com12)", L"Bluetooth-порт"},
      {L"Порт (COM4) и (COM5)", L"Порт "},
      {L"(COM3)", L""},
      {L"Порт принтера (LPT1)", L"Порт принтера (LPT1)"},
      {L"", L""},
  };
  for (const BareNameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "name #" << (&c - cases));
    EXPECT_EQ(ports::PortNameWithoutNumber(c.name), c.bare);
  }
}

}  // namespace
