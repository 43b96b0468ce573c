// The port-based device: its settings read from parameters and written back by group, the
// keep-alive and cancel test it registers with its port manager, and switching on and off
// through the port manager's open flag.
#include "plugins/termblank/port_device_item.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/win/scoped_variant.h"
#include "plugins/termblank/manager_termblank.h"
#include "pluhost/lib/host_task.h"
#include "tests/support/com_environment.h"
#include "tests/support/serial_line.h"

namespace termblank {
namespace {

using Pairs = config::NameValueList;

// Every setting away from its default, and the parameters that carry them.
TComPortSennings ChangedSettings() {
  // These values are positions in the dialog's lists, while kChangedParameters holds the same
  // settings as plain values. The comments beside the fields give the matching values, for example
  // Baud position 3 and "19200", or StopBits position 0 and "2".
  TComPortSennings s;
  s.ComName = L"Bluetooth Serial (COM7)";
  s.ComNumber = 33;  // LPT2
  s.Baud = 3;        // 19200
  s.DataBits = 1;    // 7
  s.StopBits = 0;    // 2
  s.Parity = 2;
  s.UseEventWord = false;
  s.RS485Mode = true;
  s.BaseAddress = 888;
  s.InSize = 1024;
  s.OutSize = 2048;
  s.BufferFull = 900;
  s.BufferResume = 100;
  s.ControlDTR = 1;
  s.ControlRTS = 2;
  s.FlowControl = 0;
  s.SWFlowOptions = 3;
  s.XOnChar = 1;
  s.XOffChar = 2;
  s.TimeOutWrite = 30;
  s.IsOpen = true;
  s.NetworkPrinterName = L"\\\\server\\printer";
  s.FileNamePrint = L"C:\\out\\print.txt";
  return s;
}

// The plain-text form of ChangedSettings, with booleans written as "0" and "1".
const Pairs kChangedParameters = {
    {L"ComName", L"Bluetooth Serial (COM7)"},
    {L"ComNumber", L"102"},
    {L"Baud", L"19200"},
    {L"DataBits", L"7"},
    {L"StopBits", L"2"},
    {L"Parity", L"2"},
    {L"UseEventWord", L"0"},
    {L"RS485Mode", L"1"},
    {L"BaseAddress", L"888"},
    {L"InSize", L"1024"},
    {L"OutSize", L"2048"},
    {L"BufferFull", L"900"},
    {L"BufferResume", L"100"},
    {L"ControlDTR", L"1"},
    {L"ControlRTS", L"2"},
    {L"FlowControl", L"0"},
    {L"SWFlowOptions", L"3"},
    {L"XOnChar", L"1"},
    {L"XOffChar", L"2"},
    {L"TimeOutWrite", L"30"},
    {L"IsOpen", L"1"},
    {L"NetworkPrinterName", L"\\\\server\\printer"},
    {L"FileNamePrint", L"C:\\out\\print.txt"},
};

// Devices are added through the list's own factory and owned by the list. NewDevice casts the new
// item to the port-based type.
class PortDeviceItemTest : public ::testing::Test {
 protected:
  TPortDeviceItem& NewDevice() { return *static_cast<TPortDeviceItem*>(list.AddNew()); }

  TManagerTermblankList list;
};

TEST_F(PortDeviceItemTest, ReadsPlainValuesIntoPositionsFromPairsOrProperties) {
  {
    SCOPED_TRACE("from name/value pairs");
    TPortDeviceItem& device = NewDevice();
    // Each pair's value is converted from a plain value to its position in the matching list.
    device.HandlePortSettings(&kChangedParameters);
    EXPECT_TRUE(device.PortManager().Settings == ChangedSettings());
  }
  {
    SCOPED_TRACE("from the properties");
    TPortDeviceItem& device = NewDevice();
    // Texts set as properties reach the settings only when ApplyPortSettings reads them back,
    // which returns 0 on success.
    for (const auto& [name, value] : kChangedParameters) device.SetPropertyText(name, value);
    EXPECT_EQ(device.ApplyPortSettings(), 0);
    EXPECT_TRUE(device.PortManager().Settings == ChangedSettings());
  }
  {
    SCOPED_TRACE("absent, empty or no integer: nothing changes");
    TPortDeviceItem& device = NewDevice();
    device.HandlePortSettings(&kChangedParameters);
    // Empty texts and texts that are not integers are skipped, so the values loaded just above
    // stay.
    const Pairs blank = {{L"ComName", L""},
                         {L"Baud", L""},
                         {L"Parity", L"два"},
                         {L"IsOpen", L"да"},
                         {L"FileNamePrint", L""}};
    device.HandlePortSettings(&blank);
    device.HandlePortSettings(nullptr);  // no property holds a setting
    EXPECT_TRUE(device.PortManager().Settings == ChangedSettings());
  }
}

TEST_F(PortDeviceItemTest, ReadsNamesIgnoringCaseAndUnescapesTexts) {
  TPortDeviceItem& device = NewDevice();
  // Names match whatever their case. Port number 7 becomes position 6, and the escaped \n in a
  // text becomes CRLF.
  const Pairs pairs = {{L"comnumber", L"7"}, {L"FILENAMEPRINT", L"Строка\\nвторая"}};
  device.HandlePortSettings(&pairs);
  EXPECT_EQ(device.PortManager().Settings.ComNumber, 6);
  EXPECT_EQ(device.PortManager().Settings.FileNamePrint, L"Строка\r\nвторая");
}

// A case gives the groups enabled on the list and the names expected to be written, in order.
struct GroupCase {
  const char* label;
  devices::PortGroups flags;
  std::vector<std::wstring> names;
};

// The names each group writes, in the order they are written.
const std::vector<std::wstring> kLineNames = {L"ComName",  L"ComNumber", L"Baud",  L"DataBits",
                                              L"StopBits", L"Parity",    L"IsOpen"};
const std::vector<std::wstring> kFlowNames = {L"FlowControl",   L"ControlDTR", L"ControlRTS",
                                              L"SWFlowOptions", L"XOnChar",    L"XOffChar",
                                              L"TimeOutWrite"};
const std::vector<std::wstring> kPrinterNames = {L"NetworkPrinterName", L"FileNamePrint"};

// Concatenates the lists in the given order.
std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Finds a name by exact comparison. The "<absent>" marker makes a missing name show in failure
// output.
std::wstring ValueIn(const Pairs& pairs, const std::wstring& name) {
  for (const auto& [n, v] : pairs) {
    if (n == name) return v;
  }
  return L"<absent>";
}

TEST_F(PortDeviceItemTest, WritesTheEnabledGroupsBackAsPlainValues) {
  const GroupCase cases[] = {
      {"no group", {false, false, false}, {}},
      {"line settings", {true, false, false}, kLineNames},
      {"flow control", {false, true, false}, kFlowNames},
      {"printer destination", {false, false, true}, kPrinterNames},
      {"all three", {true, true, true}, Joined({kLineNames, kFlowNames, kPrinterNames})},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The list's group flags decide which groups AddExtraParameters writes.
    list.PortGroupFlags = c.flags;
    TPortDeviceItem& device = NewDevice();
    // The settings are set as positions, so every value written back must have been converted to
    // plain text.
    device.PortManager().Settings = ChangedSettings();

    Pairs written;
    device.AddExtraParameters(&written);
    std::vector<std::wstring> names;
    for (const auto& [name, value] : written) {
      names.push_back(name);
      // Every written value must equal its plain text in kChangedParameters.
      EXPECT_EQ(value, ValueIn(kChangedParameters, name)) << testing::PrintToString(name);
    }
    // Both the order and the count are compared, so "no group" must write nothing at all.
    EXPECT_EQ(names, c.names);

    // Without a list the same values go into the properties.
    const int before = device.Properties.Count();
    device.AddExtraParameters(nullptr);
    // Each written name adds one new property to the device.
    EXPECT_EQ(device.Properties.Count(), before + static_cast<int>(c.names.size()));
    for (const std::wstring& name : c.names) {
      EXPECT_EQ(device.GetPropertyText(name), ValueIn(kChangedParameters, name))
          << testing::PrintToString(name);
    }
  }
}

TEST_F(PortDeviceItemTest, AValueWithoutAPositionKeepsTheSettingAndIsWrittenBackAsItWas) {
  list.PortGroupFlags = {true, false, false};
  TPortDeviceItem& device = NewDevice();
  const TComPortSennings defaults = device.PortManager().Settings;
  // ComNumber 50, Baud 14400 and DataBits 9 have no position in their lists, while StopBits 1 has
  // one.
  win::ScopedVariant document = win::ScopedVariant::FromText(
      L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" Наименование=\"Касса\">"
      L"<Параметры>"
      L"<Параметр Идентификатор=\"ComNumber\" Значение=\"50\"/>"
      L"<Параметр Идентификатор=\"Baud\" Значение=\"14400\"/>"
      L"<Параметр Идентификатор=\"DataBits\" Значение=\"9\"/>"
      L"<Параметр Идентификатор=\"StopBits\" Значение=\"1\"/>"
      L"</Параметры></Устройство>");
  // LoadFromXml fills the properties from the parameter elements and returns 0 on success.
  ASSERT_EQ(device.LoadFromXml(document.Get()), 0);
  ASSERT_EQ(device.ApplyPortSettings(), 0);  // as adding a device does

  const TComPortSennings& s = device.PortManager().Settings;
  // The three values without a position leave their settings at the defaults.
  EXPECT_EQ(s.ComNumber, defaults.ComNumber);
  EXPECT_EQ(s.Baud, defaults.Baud);
  EXPECT_EQ(s.DataBits, defaults.DataBits);
  // "1" has a position, 1, just as "2" has position 0 in ChangedSettings.
  EXPECT_EQ(s.StopBits, 1);
  // The property keeps the loaded text even though the setting did not change.
  EXPECT_EQ(device.GetPropertyText(L"ComNumber"), L"50");
  EXPECT_EQ(device.GetPropertyText(L"Baud"), L"14400");

  Pairs written;
  device.AddExtraParameters(&written);
  // While the setting holds no newer position, the loaded text is written back as it was.
  EXPECT_EQ(ValueIn(written, L"ComNumber"), L"50");
  EXPECT_EQ(ValueIn(written, L"Baud"), L"14400");
  EXPECT_EQ(ValueIn(written, L"DataBits"), L"9");
  EXPECT_EQ(ValueIn(written, L"StopBits"), L"1");

  // Once the setting holds another position (the dialog chose one), that one is written.
  device.PortManager().Settings.ComNumber = 2;
  device.PortManager().Settings.Baud = -1;  // nothing chosen: no rate to write
  written.clear();
  device.AddExtraParameters(&written);
  // Position 2 is written as port number 3.
  EXPECT_EQ(ValueIn(written, L"ComNumber"), L"3");
  EXPECT_EQ(ValueIn(written, L"Baud"), L"<absent>");
  // DataBits was not touched, so its loaded text is still written.
  EXPECT_EQ(ValueIn(written, L"DataBits"), L"9");

  // A value with a position replaces the one that had none.
  const Pairs placed = {{L"DataBits", L"5"}};
  // "5" has a position, so it replaces the position-less 9.
  device.HandlePortSettings(&placed);
  written.clear();
  device.AddExtraParameters(&written);
  EXPECT_EQ(ValueIn(written, L"DataBits"), L"5");
}

TEST_F(PortDeviceItemTest, KeepAliveReachesTheTaskAtMostOnceASecondThroughThePrinterPort) {
  TPortDeviceItem& device = NewDevice();
  // The printer port points back to the device, and its Progress callback is the route to the
  // keep-alive.
  TPrinterPortManager& printer = *device.PortManager().PrinterPort;
  ASSERT_EQ(printer.Device, &device);
  ASSERT_NE(printer.Progress, nullptr);

  // Without a task nothing is sent and the tick stays.
  printer.Progress(printer.Device, 1, 2);
  EXPECT_EQ(device.LastCallTick, 0u);

  // A task bound to this device's id, owned by TaskPtr.
  pluhost::TaskPtr task(pluhost::NewHostTask(device.DeviceId));
  device.SetCallerTask(task.get());
  // The first progress call with a task calls the keep-alive once and records the tick.
  printer.Progress(printer.Device, 1, 2);
  EXPECT_EQ(task->KeepAliveCalls, 1);
  EXPECT_NE(device.LastCallTick, 0u);
  // Both the direct KeepAlive and the next progress call fall within the same second, so neither
  // reaches the task.
  device.KeepAlive();
  printer.Progress(printer.Device, 2, 2);
  EXPECT_EQ(task->KeepAliveCalls, 1) << "within the second";

  // Moving the recorded tick 1001 ms back puts the next call past the one-second limit.
  device.LastCallTick = GetTickCount() - 1001;
  device.KeepAlive();
  EXPECT_EQ(task->KeepAliveCalls, 2);
  // Cleared so that the device no longer refers to the task when TaskPtr frees it at the end of
  // the test.
  device.SetCallerTask(nullptr);
}

TEST_F(PortDeviceItemTest, TheCancelTestReadsTheCallerTasksFlag) {
  TPortDeviceItem& device = NewDevice();
  TPortManager& manager = device.PortManager();
  ASSERT_EQ(manager.Device, &device);
  ASSERT_EQ(manager.CancelTestDevice(), &device);
  // The port manager keeps both the cancel function and the device it is called with.
  const TPortManager::CancelTest cancelled = manager.CancelTestFunction();
  ASSERT_NE(cancelled, nullptr);

  // Without a task, the test reports no cancel.
  EXPECT_FALSE(cancelled(&device)) << "no task";
  pluhost::TaskPtr task(pluhost::NewHostTask(device.DeviceId));
  device.SetCallerTask(task.get());
  EXPECT_FALSE(cancelled(&device));
  // Any nonzero Cancelled flag on the task reads as a cancel.
  task->Cancelled = 1;
  EXPECT_TRUE(cancelled(&device));
  EXPECT_TRUE(device.TaskCancelled());
  device.SetCallerTask(nullptr);
  // Once the task is cleared, the device reports no cancel again.
  EXPECT_FALSE(device.TaskCancelled());
}

TEST_F(PortDeviceItemTest, PropertyLookupsForTheSettingsDialog) {
  TPortDeviceItem& device = NewDevice();
  // -5 is a marker: a failed lookup must leave it untouched.
  int32_t value = -5;
  EXPECT_FALSE(device.GetPropertyIntegerIfPresent(L"IsOpen", value));
  EXPECT_EQ(value, -5);
  EXPECT_FALSE(device.IsPropertyReadOnly(L"IsOpen"));
  device.SetPropertyText(L"IsOpen", L"1");
  // Property names are matched whatever their case.
  EXPECT_TRUE(device.GetPropertyIntegerIfPresent(L"isopen", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(device.IsPropertyReadOnly(L"IsOpen"));
  device.Properties.Find(L"IsOpen")->SetReadOnly(true);
  EXPECT_TRUE(device.IsPropertyReadOnly(L"ISOPEN"));
}

// A driver whose switch-on work opens the port on a serial line (COM7 of the test prefix), or
// fails with the code it is given.
class OpeningDevice : public TPortDeviceItem {
 public:
  using TPortDeviceItem::TPortDeviceItem;

  // On failure, stores open_code as the thread's last error and returns false. On success, opens
  // COM7 through the port manager's port.
  bool Open() override {
    if (!open_succeeds) {
      SetLastError(open_code);
      return false;
    }
    PortManager().Port->SetPortNumber(7);
    PortManager().Port->Port().Open();
    return true;
  }
  // Counts calls, so the test can check when switching closes the driver.
  bool Close() override {
    ++closes;
    return true;
  }

  bool open_succeeds = true;
  int32_t open_code = 0;
  int closes = 0;
};

TEST(PortDeviceSwitching, OnAndOffFollowTheOpenFlagAndClosePortUnlessItStaysOpen) {
  testsupport::SerialLine line(testsupport::RelayScriptPath(), L"COM7");
  ASSERT_TRUE(line.IsReady()) << "the pseudo-terminal relay did not come up";
  // The factory makes every new item an OpeningDevice.
  devices::TDevicesList list([](devices::TDevicesList& owner) -> devices::TDeviceItem* {
    return new OpeningDevice(owner);
  });
  const struct {
    const char* label;
    bool succeeds;
    int32_t code;
    const wchar_t* is_open;
    int32_t error;
    bool on;
    bool port_open;
    int closes;
  } cases[] = {
      {"opened, port closed again", true, 0, L"0", 0, true, false, 0},
      {"opened, port stays open", true, 0, L"1", 0, true, true, 0},
      {"failed without a code", false, 0, L"0", 3, false, false, 1},
      {"failed with its own code", false, 2, L"1", 2, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case adds a fresh device to the same list and removes it at the end.
    auto& device = *static_cast<OpeningDevice*>(list.AddNew());
    device.open_succeeds = c.succeeds;
    device.open_code = c.code;
    // Switching on reads the settings from the properties first.
    device.SetPropertyText(L"IsOpen", c.is_open);
    // Before switching on, IsSwitchedOn reports 0 and CheckSwitchedOn returns 3.
    EXPECT_EQ(device.IsSwitchedOn(), 0);
    EXPECT_EQ(device.CheckSwitchedOn(), 3);

    // State 1 switches on: the settings are read, Open is called, and the outcome sets the open
    // flag and LastError.
    device.SetState(1);
    EXPECT_EQ(device.LastError, c.error);
    EXPECT_EQ(device.SwitchedOn, c.on);
    EXPECT_EQ(device.PortManager().OpenFlag, c.on);
    EXPECT_EQ(device.IsSwitchedOn(), c.on ? 1 : 0);
    EXPECT_EQ(device.CheckSwitchedOn(), c.on ? 0 : 3);
    EXPECT_EQ(device.LastError, c.on ? 0 : 3) << "the check stores its code";
    EXPECT_EQ(device.PortManager().Port->IsConnected(), c.port_open);
    EXPECT_EQ(device.closes, c.closes);

    // State 0 switches off: Close is called once more, the port is closed and LastError is reset
    // to 0.
    device.SetState(0);
    EXPECT_EQ(device.LastError, 0);
    EXPECT_FALSE(device.SwitchedOn);
    EXPECT_EQ(device.IsSwitchedOn(), 0);
    EXPECT_FALSE(device.PortManager().Port->IsConnected());
    EXPECT_EQ(device.closes, c.closes + 1);
    device.Remove();
  }
}

}  // namespace
}  // namespace termblank
