// Hrp.dll loaded through the driver's binding, as the driver loads it, over a fresh state folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/win/text.h"
#include "plugins/termdt930/terminal_library.h"
#include "tests/support/terminal_simulator.h"

class HrpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(termdt930::LoadTerminalLibrary()); }
  // Unloading ends the library's session; the state stays on disk until the folder goes.
  void TearDown() override { termdt930::UnloadTerminalLibrary(); }

  const termdt930::TerminalLibrary& hrp() const { return termdt930::BoundTerminalLibrary(); }
  bool Link() const { return hrp().Connect() != 0 && hrp().WaitConnect(1000) != 0; }
  void Reload() {
    termdt930::UnloadTerminalLibrary();
    ASSERT_TRUE(termdt930::LoadTerminalLibrary());
  }

  testsupport::SimulatorState state;
};

// Texts cross the library in the ANSI code page (1251 under the Russian locale).
inline std::string Ansi(const std::wstring& text) { return win::WideToAnsi(text); }
inline std::string Utf8(const std::wstring& text) { return win::WideToUtf8(text); }
