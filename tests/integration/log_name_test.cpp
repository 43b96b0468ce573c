// Both plug-ins in one process settle one log file name: the first loaded publishes it, the
// other copies it, unloading the host ends its role, and a process whose host role is held by
// another module without a published name gets a log beside its executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "framework/win/scoped_handle.h"
#include "support/test_paths.h"

namespace {

constexpr char kDataClass[] = "_com.nexor.baselog.dataclass";

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  EXPECT_TRUE(GetComputerNameA(name, &size));
  return name;
}

// "_<computer>_<session>.log"
std::string NameEnd() {
  DWORD session = 0;
  EXPECT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  return "_" + ComputerName() + "_" + std::to_string(session) + ".log";
}

// The name a module makes as host: the Wine test prefix's common application-data folder.
std::string HostName(const std::string& module) {
  return "C:\\ProgramData\\HBEquipment\\LOGs\\" + module + NameEnd();
}

win::ScopedHmodule LoadPlugin(const wchar_t* file) {
  win::ScopedHmodule module(LoadLibraryW(testsupport::BesideTestProgram(file).c_str()));
  EXPECT_TRUE(module.IsValid()) << "cannot load " << testing::PrintToString(file) << ", error "
                                << GetLastError();
  return module;
}

// The published class's name area, or null when none is registered.
const char* PublishedName() {
  WNDCLASSEXA data_class{};
  data_class.cbSize = sizeof data_class;
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), kDataClass, &data_class)) return nullptr;
  return reinterpret_cast<const char*>(data_class.lpfnWndProc);
}

bool LiesIn(HMODULE module, const void* address) {
  HMODULE owner = nullptr;
  return GetModuleHandleExA(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             static_cast<const char*>(address), &owner) &&
         owner == module;
}

// A module that is not host keeps its name to itself, in its own writable data; the test finds
// it there as the zero-terminated text.
bool DataHolds(HMODULE module, const std::string& text) {
  auto base = reinterpret_cast<const BYTE*>(module);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  const std::string wanted(text.c_str(), text.size() + 1);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (!(section->Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
    const std::string data(reinterpret_cast<const char*>(base + section->VirtualAddress),
                           section->Misc.VirtualSize);
    if (data.find(wanted) != std::string::npos) return true;
  }
  return false;
}

TEST(LogNameModules, BothModulesAgreeOnTheFirstOnesName) {
  ASSERT_EQ(PublishedName(), nullptr) << "a class was published before the test";
  win::ScopedHmodule terminal = LoadPlugin(L"termdt930.plu");
  const char* published = PublishedName();
  ASSERT_NE(published, nullptr);
  EXPECT_TRUE(LiesIn(terminal.Get(), published));
  const std::string expected = HostName("termdt930");
  EXPECT_EQ(std::string(published), expected);

  win::ScopedHmodule blank = LoadPlugin(L"termblank.plu");
  EXPECT_EQ(PublishedName(), published) << "the second module took over the host role";
  EXPECT_TRUE(DataHolds(blank.Get(), expected)) << "termblank does not hold " << expected;
}

TEST(LogNameModules, UnloadingTheHostLetsALaterModuleBecomeHost) {
  ASSERT_EQ(PublishedName(), nullptr) << "a class was published before the test";
  win::ScopedHmodule blank = LoadPlugin(L"termblank.plu");
  ASSERT_NE(PublishedName(), nullptr);
  blank.Reset();
  EXPECT_EQ(PublishedName(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  win::ScopedHmodule terminal = LoadPlugin(L"termdt930.plu");
  const char* published = PublishedName();
  ASSERT_NE(published, nullptr);
  EXPECT_TRUE(LiesIn(terminal.Get(), published));
  EXPECT_EQ(std::string(published), HostName("termdt930"));
}

TEST(LogNameModules, WithoutAPublishedNameTheLogLiesBesideTheExecutable) {
  // Holding the host mutex ourselves, as a host module that publishes nothing would.
  char mutex_name[64];
  wsprintfA(mutex_name, "_com.nexor.baselog.host_%.6X", GetCurrentProcessId());
  win::ScopedHandle mutex(CreateMutexA(nullptr, TRUE, mutex_name));
  ASSERT_TRUE(mutex.IsValid());

  win::ScopedHmodule blank = LoadPlugin(L"termblank.plu");
  EXPECT_EQ(PublishedName(), nullptr);
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string expected = program;
  expected.resize(expected.rfind('.'));  // "...\integration_tests"
  expected += NameEnd();
  EXPECT_EQ(expected.rfind("Z:\\", 0), 0u) << expected;  // Wine gives the program a Z: path
  EXPECT_TRUE(DataHolds(blank.Get(), expected)) << "termblank does not hold " << expected;
}

}  // namespace
