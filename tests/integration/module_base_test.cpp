// Each module loads at the address it was linked for: a module whose preferred base collides
// with a system library is relocated, page by page, at every load.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "framework/win/scoped_handle.h"
#include "framework/win/whole_file.h"
#include "support/test_paths.h"

namespace {

// The preferred base as the file on disk states it (the loader may rewrite the loaded copy).
uintptr_t PreferredBase(const std::wstring& file) {
  const std::string bytes = win::ReadWholeFile(file);
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, bytes.data(), sizeof dos);
  IMAGE_NT_HEADERS32 nt;
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  return nt.OptionalHeader.ImageBase;
}

TEST(ModuleBase, EachModuleLoadsWhereItWasLinkedAndTheyDiffer) {
  // Both stay loaded until the end, so that the second could not take the first one's place.
  win::ScopedHmodule modules[2];
  const wchar_t* names[2] = {L"termblank.plu", L"termdt930.plu"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(names[i])));
    const std::wstring file = testsupport::BesideTestProgram(names[i]);
    modules[i].Reset(LoadLibraryW(file.c_str()));
    ASSERT_TRUE(modules[i]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(modules[i].Get()), PreferredBase(file));
  }
  EXPECT_NE(modules[0].Get(), modules[1].Get());
}

}  // namespace
