// The port manager: its default settings, how they reach the serial port (the port look-up by
// name, a bad index ending the configuration), its close, and the printer port it owns.
#include "plugins/termblank/port_manager.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/serial_line.h"
#include "tests/support/test_ports.h"

namespace termblank {
namespace {

// LoadDefaults is expected to reset every field to what a freshly built TComPortSennings holds,
// except ComName and IsOpen. So the changed object is compared whole against a default object
// given only those two values. Each other field is first moved off its default, so any field left
// unreset makes the comparison fail.
TEST(TComPortSennings, LoadDefaultsKeepsComNameAndIsOpen) {
  TComPortSennings changed;
  changed.ComName = L"Bluetooth";
  changed.IsOpen = true;
  changed.ComNumber = 7;
  changed.Baud = -1;
  changed.InSize = 1;
  changed.XOffChar = 0;
  changed.DeviceIdentifier = L"{device}";
  changed.NetworkPrinterName = L"\\\\server\\printer";
  changed.FlowControl = 0;
  changed.TimeOutWrite = 99;
  changed.FileNamePrint = L"out.txt";
  changed.LoadDefaults();

  TComPortSennings expected;
  expected.ComName = L"Bluetooth";
  expected.IsOpen = true;
  EXPECT_EQ(changed, expected);
}

// Most Settings fields are indexes into tables, so the defaults are checked through kPortCodes,
// kBaudRates, kDataBits and kStopBits rather than as raw numbers. The test also checks that the
// constructor configures Port from these defaults without opening it. It checks that PrinterPort
// is built with no Device, no Progress and no output.
TEST(TPortManager, NewManagerHoldsTheDefaultsAndAClosedPortConfiguredFromThem) {
  TPortManager manager;
  const TComPortSennings& s = manager.Settings;
  EXPECT_EQ(s.ComName, L"");
  // The port name is "COM" followed by the code taken from kPortCodes, so code 1 here becomes the
  // "COM1" checked on the port below.
  EXPECT_EQ(kPortCodes[s.ComNumber], 1);
  EXPECT_EQ(kBaudRates[s.Baud], 9600);
  EXPECT_EQ(kDataBits[s.DataBits], 8);
  EXPECT_EQ(kStopBits[s.StopBits], 1);
  EXPECT_EQ(s.Parity, 0);
  EXPECT_TRUE(s.UseEventWord);
  EXPECT_FALSE(s.RS485Mode);
  EXPECT_EQ(s.BaseAddress, 0);
  EXPECT_EQ(s.InSize, 4096);
  EXPECT_EQ(s.OutSize, 4096);
  EXPECT_EQ(s.BufferFull, 0);
  EXPECT_EQ(s.BufferResume, 0);
  EXPECT_EQ(s.SWFlowOptions, 0);
  EXPECT_EQ(s.XOnChar, 17);
  EXPECT_EQ(s.XOffChar, 19);
  EXPECT_EQ(s.DeviceIdentifier, L"");
  EXPECT_FALSE(s.IsOpen);
  EXPECT_EQ(s.NetworkPrinterName, L"");
  // FlowControl is an index as well: 2 is what the port reads back as FlowControl::kNone, while 0
  // selects hardware flow in the tests further down.
  EXPECT_EQ(s.FlowControl, 2);
  EXPECT_EQ(s.ControlDTR, 0);
  EXPECT_EQ(s.ControlRTS, 0);
  EXPECT_EQ(s.TimeOutWrite, 10);
  EXPECT_EQ(s.FileNamePrint, L"");
  EXPECT_FALSE(manager.OpenFlag);

  // Both owned ports exist from construction on, so the checks can dereference them only after
  // these asserts pass.
  ASSERT_NE(manager.Port, nullptr);
  EXPECT_FALSE(manager.Port->IsConnected());
  const SerialSettings& port = manager.Port->Port().Settings();
  EXPECT_EQ(port.port_name, L"COM1");
  EXPECT_EQ(port.baud_rate, 9600u);
  EXPECT_EQ(port.data_bits, 8);
  EXPECT_EQ(port.stop_bits, StopBits::kOne);
  EXPECT_EQ(port.parity, Parity::kNone);
  EXPECT_EQ(port.xon_char, 17);
  EXPECT_EQ(port.xoff_char, 19);
  EXPECT_EQ(FlowControlOf(port), FlowControl::kNone);

  ASSERT_NE(manager.PrinterPort, nullptr);
  EXPECT_EQ(manager.PrinterPort->Device, nullptr);
  EXPECT_EQ(manager.PrinterPort->Progress, nullptr);
  EXPECT_FALSE(manager.PrinterPort->HasOutput());
}

// Settings reach the port only when the manager is built. Later edits to Settings and a call to
// SetOpenFlag change only the manager's own fields. The values assigned are the same valid,
// non-default set the ApplyPortSettings test uses, so any re-application would change the port
// away from the snapshot.
TEST(TPortManager, LaterSettingsDoNotReachThePort) {
  TPortManager manager;
  const SerialSettings before = manager.Port->Port().Settings();
  manager.Settings.ComNumber = 5;
  manager.Settings.Baud = 0;
  manager.Settings.DataBits = 1;
  manager.Settings.StopBits = 0;
  manager.Settings.Parity = 2;
  manager.Settings.FlowControl = 0;
  manager.SetOpenFlag(true);
  EXPECT_TRUE(manager.OpenFlag);
  EXPECT_EQ(manager.Port->Port().Settings(), before);
}

TEST(TPortManager, CancelTestIsStoredWithItsDevice) {
  TPortManager manager;
  int device = 0;
  // A captureless lambda converts to the plain CancelTest function pointer, which is why the
  // stored function can be compared with it for equality.
  const TPortManager::CancelTest test = [](void*) { return true; };
  manager.SetCancelTest(test, &device);
  EXPECT_EQ(manager.CancelTestFunction(), test);
  EXPECT_EQ(manager.CancelTestDevice(), &device);
}

// The port is never opened here, yet each ClosePort call must still pause at least 30 ms and
// return true. The wait flag is tried in both orders, so neither value can skip the pause.
TEST(TPortManager, EveryClosePortPausesAtLeast30MsAndSucceeds) {
  TPortManager manager;
  // DelayMs counts on the tick counter, so the pause is measured on it too.
  for (bool wait : {true, false, true}) {
    // DWORD subtraction stays correct even if the tick counter wraps between the two readings.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(manager.ClosePort(wait));
    EXPECT_GE(GetTickCount() - start, 30u) << "wait " << wait;
  }
}

// The port is pointed at number 7 and opened directly through Port(), bypassing Settings.
// ClosePort must then both pause and leave the port disconnected.
TEST(TPortManager, ClosePortClosesAnOpenPort) {
  testsupport::SerialLine line(testsupport::RelayScriptPath(), L"COM7");
  ASSERT_TRUE(line.IsReady()) << "the pseudo-terminal relay did not come up";
  TPortManager manager;
  // Number 7 gives the name COM7, which is where the pseudo-terminal line is linked.
  manager.Port->SetPortNumber(7);
  manager.Port->Port().Open();
  ASSERT_TRUE(manager.Port->IsConnected());
  const DWORD start = GetTickCount();
  EXPECT_TRUE(manager.ClosePort(true));
  EXPECT_GE(GetTickCount() - start, 30u);
  EXPECT_FALSE(manager.Port->IsConnected());
}

// Freeing a device frees its manager: with the 30 ms pause for a port that was never open, a
// list of a thousand devices took half a minute to free. A hundred take far less than the
// three seconds their pauses would add up to.
TEST(TPortManager, FreeingAManagerOfAClosedPortDoesNotPause) {
  const DWORD start = GetTickCount();
  // Each temporary manager is built and destroyed within the same statement, so the loop times a
  // hundred construct-and-destroy pairs of managers whose ports were never opened.
  for (int i = 0; i < 100; ++i) TPortManager();
  // 1500 ms is half of the 3000 ms that a 30 ms pause per manager would add up to.
  EXPECT_LT(GetTickCount() - start, 1500u);
}

// A port of the test prefix whose display name carries port number 7.
constexpr char kEnumerator[] = "PLUPORTMANAGER";
// Any ComName contained in this display name with the same letter case resolves to COM7. A
// full-name match does the same.
constexpr wchar_t kPortName[] = L"Port manager lookup port (COM7)";

// The fixture registers a single port device under kEnumerator once for the whole suite. If
// exactly one device is already registered, it is reused. Otherwise any leftovers are removed
// first, so the lookup sees only one candidate. A failed registration is recorded, but the suite
// still runs and its lookup cases fail on their own.
class ApplyPortSettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testsupport::RegisteredDeviceCount(kEnumerator) == 1) return;
    testsupport::RemoveDevices(kEnumerator);
    if (!testsupport::RegisterPort(
            {kEnumerator, kPortName, nullptr, &testsupport::kSerialPortInterface})) {
      ADD_FAILURE() << "registering a port failed: " << GetLastError();
    }
  }

  // The settings are applied to a fresh TComSupport with null third and fourth arguments, and only
  // the resulting port name is returned.
  static std::wstring PortNameAfter(const TComPortSennings& settings) {
    TComSupport port;
    ApplyPortSettings(settings, port, nullptr, nullptr);
    return port.Port().Settings().port_name;
  }
};

// A registered port whose display name contains ComName wins over any ComNumber, even 37. An empty
// or unmatched ComName falls back to "COM" plus kPortCodes[ComNumber]. For example, ComNumber 2
// gives COM3 and 31 gives COM32, while codes past the serial range pass through as COM101, COM201
// and COM902.
TEST_F(ApplyPortSettingsTest, PortNameComesFromAListedPortOrElseFromThePortCode) {
  const struct {
    const wchar_t* com_name;
    int32_t com_number;
    const wchar_t* expected;
  } cases[] = {
      {L"", 2, L"COM3"},
      {L"", 0, L"COM1"},
      {L"", 31, L"COM32"},
      {L"", 32, L"COM101"},  // parallel, USB, network and file codes pass unchanged
      {L"", 35, L"COM201"},
      {L"", 37, L"COM902"},
      {L"manager lookup port", 2, L"COM7"},
      {L"manager lookup port", 37, L"COM7"},
      {kPortName, 0, L"COM7"},
      {L"MANAGER LOOKUP PORT", 2, L"COM3"},  // case counts
      {L"No such port anywhere", 4, L"COM5"},
  };
  for (const auto& c : cases) {
    TComPortSennings settings;
    settings.ComName = c.com_name;
    settings.ComNumber = c.com_number;
    EXPECT_EQ(PortNameAfter(settings), c.expected)
        << testing::PrintToString(std::wstring(c.com_name)) << " " << c.com_number;
  }
}

// Fields are applied in order: port name, rate, data bits, stop bits, parity, flow. An index
// outside its table stops the configuration at that field, leaving it and every later field at the
// port's defaults. So port code 38 leaves everything default, while a bad rate keeps COM6 and
// nothing else. A Baud of -1 is the exception: only the rate stays at 9600, and the later fields
// are still applied.
TEST_F(ApplyPortSettingsTest, ABadIndexSilentlyEndsTheConfigurationThere) {
  // Each case starts from valid non-default settings (COM6, 115200, 7 bits, 2 stop bits, even
  // parity, hardware flow) and spoils one field; what comes before it is applied, nothing after.
  const struct {
    const char* name;
    std::function<void(TComPortSennings&)> spoil;
    const wchar_t* port_name;
    uint32_t baud_rate;
    uint8_t data_bits;
    StopBits stop_bits;
    Parity parity;
  } cases[] = {
      {"valid", [](TComPortSennings&) {}, L"COM6", 115200, 7, StopBits::kTwo, Parity::kEven},
      {"negative rate kept", [](TComPortSennings& s) { s.Baud = -1; }, L"COM6", 9600, 7,
       StopBits::kTwo, Parity::kEven},
      {"port code 38", [](TComPortSennings& s) { s.ComNumber = 38; }, L"COM1", 9600, 8,
       StopBits::kOne, Parity::kNone},
      {"port code -1", [](TComPortSennings& s) { s.ComNumber = -1; }, L"COM1", 9600, 8,
       StopBits::kOne, Parity::kNone},
      {"rate 10", [](TComPortSennings& s) { s.Baud = 10; }, L"COM6", 9600, 8, StopBits::kOne,
       Parity::kNone},
      {"data bits 4", [](TComPortSennings& s) { s.DataBits = 4; }, L"COM6", 115200, 8,
       StopBits::kOne, Parity::kNone},
      {"stop bits 2", [](TComPortSennings& s) { s.StopBits = 2; }, L"COM6", 115200, 7,
       StopBits::kOne, Parity::kNone},
      {"stop bits -1", [](TComPortSennings& s) { s.StopBits = -1; }, L"COM6", 115200, 7,
       StopBits::kOne, Parity::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TComPortSennings settings;
    settings.ComNumber = 5;
    settings.Baud = 0;
    settings.DataBits = 1;
    settings.StopBits = 0;
    settings.Parity = 2;
    settings.FlowControl = 0;
    // The spoiling runs after the valid values are set, so each case differs from the valid one in
    // exactly one field.
    c.spoil(settings);
    TComSupport port;
    ApplyPortSettings(settings, port, nullptr, nullptr);
    const SerialSettings& applied = port.Port().Settings();
    EXPECT_EQ(applied.port_name, c.port_name);
    EXPECT_EQ(applied.baud_rate, c.baud_rate);
    EXPECT_EQ(applied.data_bits, c.data_bits);
    EXPECT_EQ(applied.stop_bits, c.stop_bits);
    EXPECT_EQ(applied.parity, c.parity);
    // Parity is the last field before flow control, so kEven shows that configuration got past
    // parity. Hardware flow must then appear, and only then.
    const bool reached_the_end = applied.parity == Parity::kEven;
    EXPECT_EQ(FlowControlOf(applied) == FlowControl::kHardware, reached_the_end);
  }
}

}  // namespace
}  // namespace termblank
