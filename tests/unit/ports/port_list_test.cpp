// The port walk against ports registered in the test prefix (Russian locale, code page 1251).
// The program runs with a stand-in CFGMGR32.dll (see standin/), because Wine's device status
// query succeeds for every device.
#include "framework/ports/port_list.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/ports/setup_api.h"
#include "framework/win/scoped_handle.h"
#include "tests/support/module_image.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_ports.h"

namespace {

using ports::PortEntry;
using ports::PortList;
using testsupport::FakePort;
using testsupport::kParallelPortInterface;
using testsupport::kSerialPortInterface;

constexpr char kEnumerator[] = "PLUPORTLIST";
// Sorts before every other root device, so that the walk meets it first.
constexpr char kNoStatusEnumerator[] = "AAPLUNOSTATUS";

const std::wstring kLongName = L"Порт с длинным именем " + std::wstring(280, L'я') + L" (COM45)";

// In registration order, which is the order of the walk.
const FakePort kPorts[] = {
    {kEnumerator, L"Последовательный порт (COM3)", nullptr, &kSerialPortInterface},
    {kEnumerator, L"Bluetooth-порт (com12)", nullptr, &kSerialPortInterface},
    {kEnumerator, L"Виртуальный порт (COM21)", nullptr, &kSerialPortInterface},
    // Equal to the one before, ignoring case under the Russian locale.
    {kEnumerator, L"ВИРТУАЛЬНЫЙ ПОРТ (com21)", nullptr, &kSerialPortInterface},
    {kEnumerator, L"Модемный порт без номера", nullptr, &kSerialPortInterface},
    {kEnumerator, nullptr, L"Порт без дружественного имени (COM7)", &kSerialPortInterface},
    // No name property at all: Wine answers the class name, "Ports".
    {kEnumerator, nullptr, nullptr, &kSerialPortInterface},
    {kEnumerator, L"Порт принтера (LPT1)", nullptr, &kParallelPortInterface},
    {kEnumerator, kLongName.c_str(), nullptr, &kSerialPortInterface},
};

bool Contains(const PortList& list, const PortEntry& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

size_t CountText(const PortList& list, const std::wstring& text) {
  return std::count_if(list.begin(), list.end(), [&](const PortEntry& e) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, e.text.c_str(), -1, text.c_str(),
                          -1) == CSTR_EQUAL;
  });
}

std::string Describe(const PortList& list) {
  std::wstring text;
  for (const PortEntry& e : list) text += L"[" + e.text + L"]=" + std::to_wstring(e.value) + L" ";
  return testing::PrintToString(text);
}

// Our serial ports as the walk names them, with their numbers.
const PortEntry kSerialEntries[] = {
    {L"Последовательный порт (COM3)", 3},
    {L"Bluetooth-порт (com12)", 12},
    {L"Виртуальный порт (COM21)", 21},
    {L"Модемный порт без номера", -1},
    {L"Порт без дружественного имени (COM7)", 7},
    {L"Ports", -1},
    {kLongName.substr(0, 255), -1},  // the number was cut off with the rest of the name
};
const PortEntry kParallelEntry = {L"Порт принтера (LPT1)", -1};

bool HasAnyOfOurs(const PortList& list) {
  for (const PortEntry& e : kSerialEntries) {
    if (e.text != L"Ports" && Contains(list, e)) return true;
  }
  return Contains(list, kParallelEntry);
}

// Hides the Ports class for its lifetime, as a system does for a class it does not show.
class HiddenPortsClass {
 public:
  HiddenPortsClass() {
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, testsupport::kPortsClassKey, 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, key_.Put(), nullptr),
              ERROR_SUCCESS);
    const wchar_t one[] = L"1";
    EXPECT_EQ(RegSetValueExW(key_.Get(), L"NoDisplayClass", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(one), sizeof(one)),
              ERROR_SUCCESS);
  }
  ~HiddenPortsClass() { Show(); }
  HiddenPortsClass(const HiddenPortsClass&) = delete;
  HiddenPortsClass& operator=(const HiddenPortsClass&) = delete;

  // Also run before the tests: a test that died while the class was hidden left the value.
  static void Show() {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, testsupport::kPortsClassKey, L"NoDisplayClass");
  }

 private:
  win::ScopedHkey key_;
};

class PortListTest : public ::testing::Test {
 protected:
  // Once per prefix: the ports stay registered for later runs. A registration that a crash
  // left half done is made again.
  static void SetUpTestSuite() {
    HiddenPortsClass::Show();
    testsupport::RemoveDevices(kNoStatusEnumerator);
    if (testsupport::RegisteredDeviceCount(kEnumerator) == std::size(kPorts)) return;
    testsupport::RemoveDevices(kEnumerator);
    for (const FakePort& port : kPorts) {
      if (!testsupport::RegisterPort(port)) {
        ADD_FAILURE() << "registering a port failed: " << GetLastError();
        return;
      }
    }
  }
};

TEST_F(PortListTest, SerialKindListsEachSerialPortOnceSortedByText) {
  const PortList list = ports::GetPortList(0, false, false);
  for (const PortEntry& e : kSerialEntries) {
    SCOPED_TRACE(testing::PrintToString(e.text));
    EXPECT_TRUE(Contains(list, e)) << Describe(list);
  }
  EXPECT_FALSE(Contains(list, kParallelEntry)) << Describe(list);
  // Two devices of one name ignoring case: the first one walked stays.
  EXPECT_EQ(CountText(list, L"виртуальный порт (com21)"), 1u) << Describe(list);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const PortEntry& a, const PortEntry& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.text.c_str(), -1, b.text.c_str(),
                          -1) == CSTR_LESS_THAN;
  })) << Describe(list);
}

TEST_F(PortListTest, KindsSelectSerialParallelOrEveryPort) {
  const PortList parallel = ports::GetPortList(1, false, false);
  EXPECT_TRUE(Contains(parallel, kParallelEntry)) << Describe(parallel);
  for (const PortEntry& e : kSerialEntries)
    EXPECT_FALSE(Contains(parallel, e)) << Describe(parallel);

  const PortList every = ports::GetPortList(2, false, false);
  EXPECT_TRUE(Contains(every, kParallelEntry)) << Describe(every);
  for (const PortEntry& e : kSerialEntries) EXPECT_TRUE(Contains(every, e)) << Describe(every);

  for (int kind : {-1, 3, 100}) {
    EXPECT_TRUE(ports::GetPortList(kind, false, false).empty()) << kind;
    EXPECT_TRUE(ports::GetPortList(kind, true, true).empty()) << kind;
  }
}

TEST_F(PortListTest, NamesOnlyDropsTheMarkerAndKeepsTheBlank) {
  const PortList list = ports::GetPortList(0, true, false);
  const PortEntry expected[] = {
      {L"Последовательный порт ", 0},
      {L"Bluetooth-порт ", 0},
      {L"Модемный порт без номера", 0},
      {L"Порт без дружественного имени ", 0},
  };
  for (const PortEntry& e : expected) EXPECT_TRUE(Contains(list, e)) << Describe(list);
  EXPECT_EQ(CountText(list, L"Виртуальный порт "), 1u) << Describe(list);
  for (const PortEntry& e : list)
    EXPECT_EQ(e.text.find(L"(COM"), std::wstring::npos) << Describe(list);
}

TEST_F(PortListTest, ByNumberKeepsDuplicatesInAscendingNumbers) {
  const PortList list = ports::GetPortList(0, false, true);
  for (const PortEntry& e : kSerialEntries) EXPECT_TRUE(Contains(list, e)) << Describe(list);
  EXPECT_TRUE(Contains(list, {L"ВИРТУАЛЬНЫЙ ПОРТ (com21)", 21})) << Describe(list);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const PortEntry& a, const PortEntry& b) {
    return a.value < b.value;
  })) << Describe(list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().value, -1) << Describe(list);
}

TEST_F(PortListTest, AHiddenPortsClassEndsTheWalk) {
  {
    HiddenPortsClass hidden;
    const PortList every = ports::GetPortList(2, false, false);
    EXPECT_TRUE(every.empty()) << Describe(every);
    const PortList serial = ports::GetPortList(0, false, true);
    EXPECT_FALSE(HasAnyOfOurs(serial)) << Describe(serial);
  }
  const PortList shown = ports::GetPortList(2, false, false);
  EXPECT_TRUE(HasAnyOfOurs(shown)) << Describe(shown);
}

// Removes the device without status however the test ends: with it registered, every walk
// under the stand-in stops at once.
struct NoStatusPort {
  NoStatusPort() {
    EXPECT_TRUE(testsupport::RegisterPort(
        {kNoStatusEnumerator, L"Порт без состояния (COM98)", nullptr, &kSerialPortInterface}))
        << GetLastError();
  }
  ~NoStatusPort() { testsupport::RemoveDevices(kNoStatusEnumerator); }
};

TEST_F(PortListTest, ADeviceWithoutStatusEndsTheWalk) {
  NoStatusPort no_status;
  // The stand-in must be the library answering, or this test shows nothing.
  testsupport::ForEachRegisteredDevice(
      kNoStatusEnumerator, [](HDEVINFO, SP_DEVINFO_DATA& device, const char* id) {
        ULONG status = 0, problem = 0;
        ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0), CR_NO_SUCH_DEVINST)
            << id
            << ": run with WINEDLLOVERRIDES cfgmgr32=n,b (PLU_DLL_OVERRIDES) and the "
               "stand-in cfgmgr32.dll beside the program";
      });
  // It is walked first, so nothing is listed, not even the ports with a status.
  const PortList list = ports::GetPortList(0, false, false);
  EXPECT_TRUE(list.empty()) << Describe(list);
}

TEST(SetupApiBinding, BindsEveryOperationOfTheSystemLibrary) {
  const ports::SetupApi* api = ports::BoundSetupApi();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(ports::BoundSetupApi(), api) << "bound once for the module";
  auto* slots = reinterpret_cast<void (*const*)()>(api);
  for (size_t i = 0; i < ports::kSetupApiExportCount; ++i)
    EXPECT_NE(slots[i], nullptr) << ports::SetupApiExportName(i);
  EXPECT_EQ(ports::SetupApiExportName(ports::kSetupApiExportCount), nullptr);
}

}  // namespace

namespace {

// The stand-in replaces CFGMGR32.dll only when the status query is imported from there (the
// link order decides: setupapi's import library carries it too), and a program starts only
// when the stand-in exports everything that it and the plug-ins it loads take from that library.
TEST(DeviceStatusImport, ComesFromTheConfigurationManagerAndTheStandInServesIt) {
  win::ScopedHmodule stand_in(
      LoadLibraryExW(testsupport::BesideTestProgram(L"cfgmgr32.dll").c_str(), nullptr,
                     DONT_RESOLVE_DLL_REFERENCES));
  ASSERT_TRUE(stand_in.IsValid()) << GetLastError();
  const std::set<std::string> exported = testsupport::ExportedNames(stand_in.Get());

  for (const wchar_t* file : {L"", L"termblank.plu", L"termdt930.plu"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
    win::ScopedHmodule loaded;
    HMODULE module = GetModuleHandleW(nullptr);
    if (*file != L'\0') {
      // Mapped only: no initialisation of the plug-in runs.
      loaded.Reset(LoadLibraryExW(testsupport::BesideTestProgram(file).c_str(), nullptr,
                                  DONT_RESOLVE_DLL_REFERENCES));
      ASSERT_TRUE(loaded.IsValid()) << GetLastError();
      module = loaded.Get();
    }
    const std::set<std::string> from_cfgmgr32 = testsupport::ImportedNames(module, "cfgmgr32.dll");
    EXPECT_EQ(from_cfgmgr32.count("CM_Get_DevNode_Status"), 1u);
    EXPECT_EQ(testsupport::ImportedNames(module, "setupapi.dll").count("CM_Get_DevNode_Status"),
              0u);
    for (const std::string& name : from_cfgmgr32) EXPECT_EQ(exported.count(name), 1u) << name;
  }
}

}  // namespace
