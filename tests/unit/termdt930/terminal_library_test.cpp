// The driver's binding of Hrp.dll: its table against the library's export table, binding all 26
// entry points, and refusing a library that lacks one.
#include "plugins/termdt930/terminal_library.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "framework/win/runtime_library.h"
#include "tests/support/module_image.h"
#include "tests/support/test_paths.h"

namespace {

using termdt930::kTerminalExportCount;

std::set<std::string> BindingNames() {
  std::set<std::string> names;
  for (size_t i = 0; i < kTerminalExportCount; ++i) names.insert(termdt930::TerminalExportName(i));
  return names;
}

class TerminalLibraryBinding : public ::testing::Test {
 protected:
  void TearDown() override { termdt930::UnloadTerminalLibrary(); }
};

TEST_F(TerminalLibraryBinding, TableNamesExactlyTheSimulatorsExports) {
  win::RuntimeLibrary library;
  ASSERT_TRUE(library.Load(testsupport::BesideTestProgram(L"Hrp.dll")));
  const std::set<std::string> table = BindingNames();
  EXPECT_EQ(table.size(), kTerminalExportCount) << "a name appears twice in the table";
  // Undecorated: "Connect", never "_Connect" or "Connect@0".
  EXPECT_EQ(testsupport::ExportedNames(library.Get()), table);
}

TEST_F(TerminalLibraryBinding, BindsEveryEntryPointBesideTheModule) {
  // The test program stands in for the plug-in: Hrp.dll lies in its folder.
  ASSERT_TRUE(termdt930::LoadTerminalLibrary());
  EXPECT_TRUE(termdt930::IsTerminalLibraryLoaded());
  const auto& bound = termdt930::BoundTerminalLibrary();
  auto* slots = reinterpret_cast<void (*const*)()>(&bound);
  for (size_t i = 0; i < kTerminalExportCount; ++i)
    EXPECT_NE(slots[i], nullptr) << termdt930::TerminalExportName(i);
  // A call through the bound table reaches the library: a link that was never started does
  // not complete.
  EXPECT_EQ(bound.WaitConnect(0), 0);

  termdt930::UnloadTerminalLibrary();
  EXPECT_FALSE(termdt930::IsTerminalLibraryLoaded());
  EXPECT_EQ(termdt930::BoundTerminalLibrary().Connect, nullptr);
}

TEST_F(TerminalLibraryBinding, RefusesALibraryMissingAnExportAndKeepsNothing) {
  ASSERT_TRUE(termdt930::LoadTerminalLibrary());
  // The first step of a load frees the library already bound, whatever follows.
  EXPECT_FALSE(termdt930::LoadTerminalLibraryFrom(
      testsupport::BesideTestProgram(L"hrp_incomplete\\Hrp.dll")));
  EXPECT_FALSE(termdt930::IsTerminalLibraryLoaded());
  EXPECT_EQ(termdt930::BoundTerminalLibrary().SetSafeMode, nullptr);
  EXPECT_EQ(GetModuleHandleW(testsupport::BesideTestProgram(L"hrp_incomplete\\Hrp.dll").c_str()),
            nullptr);
}

TEST_F(TerminalLibraryBinding, MissingFileIsFalse) {
  EXPECT_FALSE(
      termdt930::LoadTerminalLibraryFrom(testsupport::BesideTestProgram(L"absent\\Hrp.dll")));
  EXPECT_FALSE(termdt930::IsTerminalLibraryLoaded());
}

TEST(RuntimeLibrary, MissingExportRaisesNamingIt) {
  win::RuntimeLibrary library;
  ASSERT_TRUE(library.Load(testsupport::BesideTestProgram(L"hrp_incomplete\\Hrp.dll")));
  try {
    library.Bind<void (*)()>("DT900_CloseSerial");
    FAIL() << "no error raised";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("DT900_CloseSerial"), std::string::npos) << e.what();
  }
}

}  // namespace
