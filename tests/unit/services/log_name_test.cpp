// The shared log name inside the test process: the host's name and published class, the copy a
// second module takes, the folder and its access list, the session number's stand-in, the
// bounds of the name's area, and the run-time binder with its error texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <cstring>
#include <string>

#include "framework/services/bind_function.h"
#include "framework/services/exceptions.h"
#include "framework/services/log_name.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"

namespace {

using services::TBaseLog;

// The Wine test prefix's own common application-data folder.
constexpr char kLogFolder[] = "C:\\ProgramData\\HBEquipment\\LOGs\\";

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  EXPECT_TRUE(GetComputerNameA(name, &size));
  return name;
}

std::string SessionText() {
  DWORD session = 0;
  EXPECT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  return std::to_string(session);
}

// The address that the published class carries, or null when no module publishes one.
const char* PublishedName() {
  WNDCLASSEXA data_class{};
  data_class.cbSize = sizeof data_class;
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), "_com.nexor.baselog.dataclass", &data_class))
    return nullptr;
  return reinterpret_cast<const char*>(data_class.lpfnWndProc);
}

// What a binder call raised: the plain exception's message, empty when it returned.
std::wstring BindFailure(const char* library, const char* function) {
  try {
    services::BindFunction(library, function);
  } catch (const services::Exception& e) {
    return e.Message();
  }
  return std::wstring();
}

FARPROC RefusingBinder(const char* library, const char*) {
  services::RaisePlain(L"Library not found: " + win::AnsiToWide(library));
}

BOOL WINAPI FailingSessionQuery(DWORD, DWORD*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

FARPROC FailingFunctionBinder(const char*, const char*) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FailingSessionQuery));
}

TEST(LogName, FirstModuleIsHostAndASecondCopiesItsName) {
  ASSERT_EQ(PublishedName(), nullptr) << "a class was published before the test";
  HMODULE program = GetModuleHandleA(nullptr);
  TBaseLog host(program);
  ASSERT_TRUE(host.IsHost());
  // The host's name comes from its own module: this program's.
  const std::string expected =
      std::string(kLogFolder) + "unit_services_" + ComputerName() + "_" + SessionText() + ".log";
  EXPECT_EQ(std::string(host.LogFileName()), expected);
  EXPECT_EQ(PublishedName(), host.LogFileName());

  TBaseLog second(program);
  EXPECT_FALSE(second.IsHost());
  EXPECT_EQ(std::string(second.LogFileName()), expected);
  // Still the host's area: the second start neither took the role nor registered again.
  EXPECT_EQ(PublishedName(), host.LogFileName());
}

TEST(LogName, HostCreatesTheFolderAndOpensItToEveryone) {
  // Taken away first (the prefix's own folder; the plug-ins write no files into it), so that
  // the start has both levels to create.
  RemoveDirectoryA("C:\\ProgramData\\HBEquipment\\LOGs");
  RemoveDirectoryA("C:\\ProgramData\\HBEquipment");
  TBaseLog host(GetModuleHandleA(nullptr));
  ASSERT_TRUE(host.IsHost());
  DWORD attributes = GetFileAttributesA(kLogFolder);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoA("C:\\ProgramData\\HBEquipment\\LOGs", SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                  &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  win::ScopedHlocal descriptor_memory(descriptor);
  ASSERT_NE(dacl, nullptr);
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof everyone;
  ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
  ACCESS_MASK granted = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        EqualSid(&allowed->SidStart, everyone))
      granted |= allowed->Mask;
  }
  // Wine differs from Windows: it keeps the grant as unix permission bits and reads generic-all
  // back as the full file rights 0x1301FF (a new folder gives Everyone only 0x1200A9).
  EXPECT_EQ(granted, 0x1301FFu) << std::hex << granted;
}

TEST(LogName, SessionNumberIs9999WhenTheFunctionIsMissingOrFails) {
  EXPECT_EQ(services::SessionNumber(&RefusingBinder), 9999u);
  EXPECT_EQ(services::SessionNumber(&FailingFunctionBinder), 9999u);
  EXPECT_EQ(std::to_string(services::SessionNumber(&services::BindFunction)), SessionText());

  TBaseLog host(GetModuleHandleA(nullptr), &RefusingBinder);
  ASSERT_TRUE(host.IsHost());
  const std::string name = host.LogFileName();
  const std::string end = std::string("_").append(ComputerName()).append("_9999.log");
  ASSERT_GE(name.size(), end.size());
  EXPECT_EQ(name.substr(name.size() - end.size()), end) << name;
}

TEST(LogName, HostMutexNameHasAtLeastSixUpperCaseHexDigits) {
  EXPECT_EQ(services::LogHostMutexName(0x154), "_com.nexor.baselog.host_000154");
  EXPECT_EQ(services::LogHostMutexName(0xABCDEF12), "_com.nexor.baselog.host_ABCDEF12");
}

TEST(LogName, ALongNameIsCutInsideTheArea) {
  struct {
    char area[services::kLogFileNameSize];
    char guard[8];
  } bounded;
  std::memset(&bounded, 'G', sizeof bounded);

  services::StoreLogFileName(bounded.area, std::string(400, 'x'));
  EXPECT_EQ(std::strlen(bounded.area), services::kLogFileNameSize - 1);
  EXPECT_EQ(std::string(bounded.guard, sizeof bounded.guard), std::string(8, 'G'));

  // A short name leaves nothing of the earlier one behind it.
  services::StoreLogFileName(bounded.area, "C:\\a.log");
  EXPECT_STREQ(bounded.area, "C:\\a.log");
  EXPECT_EQ(bounded.area[services::kLogFileNameSize - 1], '\0');
}

using LogNameDeathTest = testing::Test;

TEST_F(LogNameDeathTest, AHostThatCannotPublishEndsTheProcess) {
  static char foreign_area[services::kLogFileNameSize];
  EXPECT_EXIT(
      {
        // A class left by someone else while nobody holds the host role.
        WNDCLASSEXA stale{};
        stale.cbSize = sizeof stale;
        stale.style = CS_GLOBALCLASS;
        stale.lpfnWndProc = reinterpret_cast<WNDPROC>(static_cast<void*>(foreign_area));
        stale.hInstance = GetModuleHandleA(nullptr);
        stale.lpszClassName = "_com.nexor.baselog.dataclass";
        if (!RegisterClassExA(&stale)) ExitProcess(2);
        TBaseLog host(GetModuleHandleA(nullptr));
        ExitProcess(0);
      },
      testing::ExitedWithCode(ERROR_CLASS_ALREADY_EXISTS), "");
}

TEST(BindFunction, FindsTheFunctionOrNamesWhatIsMissing) {
  EXPECT_EQ(services::BindFunction("kernel32.dll", "ProcessIdToSessionId"),
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "ProcessIdToSessionId"));
  // A library that is not in the process yet is loaded.
  ASSERT_EQ(GetModuleHandleA("msimg32.dll"), nullptr) << "the test program imports msimg32";
  EXPECT_NE(services::BindFunction("msimg32.dll", "AlphaBlend"), nullptr);
  EXPECT_NE(GetModuleHandleA("msimg32.dll"), nullptr);

  EXPECT_EQ(BindFailure("no_such_library.dll", "Anything"),
            L"Library not found: no_such_library.dll");
  EXPECT_EQ(BindFailure("kernel32.dll", "NoSuchFunction"),
            L"Function not found: kernel32.dll.NoSuchFunction");
}

}  // namespace
