// The port settings dialog used as a person would, from a second thread: opened through the
// device's ShowSettings, found by its caption, its lists chosen and its buttons clicked, and
// judged by what the device holds afterwards. The device is a port-based class of the tests
// whose hook shows the dialog's optional parts; its list enables the port groups.
#include "plugins/termblank/port_settings_dialog.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/devices/devices_list.h"
#include "plugins/termblank/port_availability.h"
#include "plugins/termblank/port_device_item.h"
#include "tests/support/form_driver.h"
#include "tests/support/serial_line.h"
#include "tests/support/test_ports.h"

namespace termblank {
namespace {

using Id = PortSettingsControl;

// The GUID under which ProbePortList registers its base model.
constexpr GUID kProbeModel = {
    0x5A1C0E21, 0x77B4, 0x4C4E, {0x9E, 0x61, 0x2F, 0x0D, 0x4B, 0x8A, 0x13, 0x6C}};
// The prefix under which the suite's registered port is created and removed.
constexpr char kEnumerator[] = "PORTDIALOG";
constexpr wchar_t kRegisteredPort[] = L"Порт для диалога (COM6)";

// The test device's hook runs while the dialog exists. It records whether ActivePortSettingsDialog
// found the dialog, then shows the port-name panel and the advanced group as the two flags ask.
// Tests set the flags before ShowSettings.
class ProbePortDevice : public TPortDeviceItem {
 public:
  using TPortDeviceItem::TPortDeviceItem;

  void BeforeSettingsDialog() override {
    TfmPortSettings2* dialog = ActivePortSettingsDialog();
    hook_found_dialog = dialog != nullptr;
    if (!dialog) return;
    if (show_port_name) dialog->ShowPortNamePanel();
    if (show_advanced) dialog->ShowAdvancedGroup();
  }

  bool show_port_name = false;
  // The advanced group shows unless a test clears this flag, and the port-name panel stays hidden
  // unless a test or fixture sets show_port_name.
  bool show_advanced = true;
  bool hook_found_dialog = false;
};

// The factory makes every new item a ProbePortDevice, which is what keeps the static_cast in the
// fixture valid.
class ProbePortList : public devices::TDevicesList {
 public:
  ProbePortList()
      : TDevicesList([](devices::TDevicesList& list) -> devices::TDeviceItem* {
          return new ProbePortDevice(list);
        }) {
    Models.RegisterBaseModel(kProbeModel, L"Устройство на порту", 1, 0, 0, 0, 0, L"Порт ",
                             L"PortProbe", L"Проба", L"Пробы");
    // All three port groups start enabled; the availability test changes them case by case.
    PortGroupFlags = {true, true, true};
  }
};

HWND Item(HWND form, Id id) { return GetDlgItem(form, static_cast<int>(id)); }

bool Shown(HWND form, Id id) { return IsWindowVisible(Item(form, id)) != FALSE; }

// Chooses the entry as a click in the open list does: the selection, then the notification.
void Choose(HWND form, Id id, const wchar_t* entry) {
  HWND combo = Item(form, id);
  // The search starts from the first entry and matches a whole entry. A missing entry yields
  // CB_ERR, and selecting that index clears the selection.
  const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(entry));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is sent to the form by hand,
  // carrying the control's id and handle just as the combobox itself would.
  SendMessageW(form, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

void Type(HWND form, Id id, const wchar_t* text) {
  SendMessageW(Item(form, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// BM_CLICK presses and releases the button, so the form gets BN_CLICKED as from a mouse click; on
// the open check box this also toggles its state.
void Click(HWND form, Id id) { SendMessageW(Item(form, id), BM_CLICK, 0, 0); }

std::wstring Text(HWND form, Id id) { return testsupport::TextOf(Item(form, id)); }

class PortSettingsDialog : public testing::Test {
 protected:
  // list_ is declared before device_ and so is built first. AddNew therefore runs on a finished
  // list, and the list owns the device the reference points to.
  PortSettingsDialog() : device_(static_cast<ProbePortDevice&>(*list_.AddNew())) {
    device_.SetDeviceName(L"Склад");
  }

  // Runs ShowSettings while `drive` uses the dialog; its result.
  int32_t ShowSettings(const std::function<void(HWND)>& drive) {
    // The value 1 is left when no form is found and the drive callback is skipped, and it matches
    // neither the -1 of Cancel nor the 0 of OK that the tests expect.
    int32_t result = 1;
    testsupport::DriveForm(
        kPortSettingsCaption, [&] { result = device_.ShowSettings(); },
        [&](HWND form) {
          if (form) drive(form);
        });
    return result;
  }

  ProbePortList list_;
  ProbePortDevice& device_;
};

// The full form is 503 pixels high. Without the port-name panel it is 503 - 34 = 469, and without
// the advanced group as well it is 469 - 162 - 12 = 295. The OK button's bottom stays 8 pixels
// above the client edge, and the advanced group's top moves from 274 to 240 when the panel's 34
// pixels are gone.
TEST_F(PortSettingsDialog, TheHiddenPartsShrinkTheForm) {
  struct Case {
    bool port_name, advanced;
    LONG height;
  };
  // The whole form is 503 pixels high; the advanced group takes 162 and a gap of 12, the port
  // name panel 34.
  for (const Case c : {Case{false, false, 295}, Case{false, true, 469}, Case{true, true, 503}}) {
    SCOPED_TRACE(testing::Message() << "port name " << c.port_name << ", advanced " << c.advanced);
    device_.show_port_name = c.port_name;
    device_.show_advanced = c.advanced;
    SIZE client = {};
    // These start opposite to the expected values, so a dialog that was never driven fails the
    // visibility checks.
    bool advanced_shown = !c.advanced, panel_shown = !c.port_name;
    RECT ok = {}, group = {};
    const int32_t result = ShowSettings([&](HWND form) {
      client = testsupport::ClientSizeOf(form);
      advanced_shown = Shown(form, Id::kGbEx) && Shown(form, Id::kCbFlowControl);
      panel_shown = Shown(form, Id::kPnPortName) && Shown(form, Id::kCbPortName);
      ok = testsupport::RectInParent(Item(form, Id::kBtnOk));
      group = testsupport::RectInParent(Item(form, Id::kGbEx));
      Click(form, Id::kBtnCancel);
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(device_.hook_found_dialog);
    EXPECT_EQ(client.cx, 392);
    EXPECT_EQ(client.cy, c.height);
    EXPECT_EQ(ok.bottom, c.height - 8) << "the buttons follow the bottom edge";
    EXPECT_EQ(advanced_shown, c.advanced);
    EXPECT_EQ(panel_shown, c.port_name);
    EXPECT_EQ(group.top, c.port_name ? 274 : 240) << "the group moves up into the panel's place";
  }
  // Once the dialog has closed, the hook's way of finding it must return null again.
  EXPECT_EQ(ActivePortSettingsDialog(), nullptr) << "the reference goes with the dialog";
}

// Each entry of the port list shows its own fields. COM entries show the serial fields and enable
// handshaking. File and network entries show their edit along with the shared name label, each
// with its own text. USB shows its printer list. LPT shows none of these.
TEST_F(PortSettingsDialog, EachKindOfPortShowsItsFields) {
  struct Case {
    const wchar_t* entry;
    bool serial, handshake, file, network, usb;
    const wchar_t* name_label;  // when the label shows
  };
  const Case cases[] = {
      {L"Печать в файл", false, false, true, false, false, L"Файл для вывода:"},
      {L"LPT 2", false, false, false, false, false, nullptr},
      {L"Сетевой принтер", false, false, false, true, false, L"Сетевое имя принтера:"},
      {L"USB Принтер", false, false, false, false, true, nullptr},
      {L"COM 3", true, true, false, false, false, nullptr},
  };
  struct Seen {
    bool serial, handshake, file, network, usb, label;
    std::wstring label_text;
  };
  std::vector<Seen> seen;
  ShowSettings([&](HWND form) {
    for (const Case& c : cases) {
      Choose(form, Id::kCbPort, c.entry);
      // The label text is read even when the label is hidden, but it is compared only for the
      // entries that show the label.
      seen.push_back({Shown(form, Id::kCbBaudRate) && Shown(form, Id::kLbStopBitsUnit) &&
                          Shown(form, Id::kCbParity),
                      IsWindowEnabled(Item(form, Id::kCbFlowControl)) &&
                          IsWindowEnabled(Item(form, Id::kEdXOff)),
                      Shown(form, Id::kEdFilePrinter), Shown(form, Id::kEdNetworkPrinterName),
                      Shown(form, Id::kCbUSBPrinter) && Shown(form, Id::kLbUSBPrinter),
                      Shown(form, Id::kLbNetName), Text(form, Id::kLbNetName)});
    }
    Click(form, Id::kBtnCancel);
  });
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.entry)));
    EXPECT_EQ(seen[i].serial, c.serial);
    EXPECT_EQ(seen[i].handshake, c.handshake);
    EXPECT_EQ(seen[i].file, c.file);
    EXPECT_EQ(seen[i].network, c.network);
    EXPECT_EQ(seen[i].usb, c.usb);
    EXPECT_EQ(seen[i].label, c.name_label != nullptr);
    if (c.name_label) EXPECT_EQ(seen[i].label_text, c.name_label);
  }
}

// The flow list, the DTR and RTS lists and the software options follow each other. Hardware sets
// RTS to Handshake, and DTR alone does not change the mode. Moving RTS away from Handshake makes
// the mode Custom, and None resets RTS to Disable. Both software directions give Software from
// None but Custom from Hardware. After OK, the final Custom with Handshake is stored as
// FlowControl 3 and ControlRTS 2.
TEST_F(PortSettingsDialog, FlowControlListsFollowEachOther) {
  struct Step {
    Id list;
    const wchar_t* entry;
    const wchar_t* mode;  // the flow control shown afterwards
    const wchar_t* rts;
  };
  const Step steps[] = {
      {Id::kCbFlowControl, L"Hardware", L"Hardware", L"Handshake"},
      {Id::kCbControlDTR, L"Enable", L"Hardware", L"Handshake"},
      {Id::kCbControlRTS, L"Enable", L"Custom", L"Enable"},
      {Id::kCbFlowControl, L"None", L"None", L"Disable"},
      {Id::kCbSFOptions, L"Прием/Передача (Both)", L"Software", L"Disable"},
      {Id::kCbFlowControl, L"Hardware", L"Hardware", L"Handshake"},
      {Id::kCbSFOptions, L"Прием/Передача (Both)", L"Custom", L"Handshake"},
  };
  std::wstring opened_with;
  std::vector<std::pair<std::wstring, std::wstring>> seen;
  ShowSettings([&](HWND form) {
    opened_with = Text(form, Id::kCbFlowControl);
    for (const Step& step : steps) {
      Choose(form, step.list, step.entry);
      seen.emplace_back(Text(form, Id::kCbFlowControl), Text(form, Id::kCbControlRTS));
    }
    Click(form, Id::kBtnOk);
  });
  // The dialog opens on "None" because the default FlowControl index 2 stands for no flow control.
  EXPECT_EQ(opened_with, L"None");
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    EXPECT_EQ(seen[i].first, steps[i].mode);
    EXPECT_EQ(seen[i].second, steps[i].rts);
  }
  const TComPortSennings& stored = device_.PortManager().Settings;
  EXPECT_EQ(stored.FlowControl, 3);
  EXPECT_EQ(stored.ControlRTS, 2);
  EXPECT_EQ(stored.ControlDTR, 1);
  EXPECT_EQ(stored.SWFlowOptions, 3);
}

// The model's default Baud is 19200, while the device holds the network-printer entry, rate index
// 8 (shown as 300) and flow index 0 (shown as Hardware). The Default button refills only the
// controls: the rate comes from the model, the port becomes COM 1, flow becomes None and the
// printer name is cleared, while the identifier stays. Cancel then leaves Settings as they were.
TEST_F(PortSettingsDialog, DefaultsTakeTheModelBaudRateIntoTheControlsOnly) {
  list_.DefaultProperties().SetValueByName(L"Baud", L"19200");
  device_.PortManager().Settings.ComNumber = 36;
  device_.PortManager().Settings.NetworkPrinterName = L"\\\\srv\\p";
  device_.PortManager().Settings.Baud = 8;
  device_.PortManager().Settings.FlowControl = 0;
  struct {
    std::wstring baud, port, flow, printer, identifier;
  } before, after;
  const int32_t result = ShowSettings([&](HWND form) {
    before = {Text(form, Id::kCbBaudRate), Text(form, Id::kCbPort), Text(form, Id::kCbFlowControl),
              Text(form, Id::kEdNetworkPrinterName), Text(form, Id::kEdIdentif)};
    Click(form, Id::kBtnDefault);
    after = {Text(form, Id::kCbBaudRate), Text(form, Id::kCbPort), Text(form, Id::kCbFlowControl),
             Text(form, Id::kEdNetworkPrinterName), Text(form, Id::kEdIdentif)};
    Click(form, Id::kBtnCancel);
  });
  EXPECT_EQ(before.baud, L"300");
  EXPECT_EQ(before.port, L"Сетевой принтер");
  EXPECT_EQ(before.flow, L"Hardware");
  EXPECT_EQ(before.printer, L"\\\\srv\\p");
  EXPECT_EQ(before.identifier, L"Склад");
  EXPECT_EQ(after.baud, L"19200");
  EXPECT_EQ(after.port, L"COM 1");
  EXPECT_EQ(after.flow, L"None");
  EXPECT_EQ(after.printer, L"");
  EXPECT_EQ(after.identifier, L"Склад");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(device_.PortManager().Settings.Baud, 8) << "the settings change only through OK";
  EXPECT_EQ(device_.PortManager().Settings.ComNumber, 36);
}

// USB is chosen with no printer selected, an unreadable XOn and an empty XOff are typed, the write
// timeout is set to 30, and the open box is ticked before OK. The result is 0. ComNumber becomes
// the USB index 35, both XOn and XOff come out at 17 and 19, and the identifier also renames the
// device.
TEST_F(PortSettingsDialog, OkStoresTheControls) {
  device_.PortManager().Settings.NetworkPrinterName = L"\\\\srv\\p";
  device_.PortManager().Settings.FileNamePrint = L"C:\\out.txt";
  const int32_t result = ShowSettings([&](HWND form) {
    Choose(form, Id::kCbPort, L"USB Принтер");
    // Setting the selection to -1 leaves the USB printer list with nothing chosen and sends no
    // notification.
    SendMessageW(Item(form, Id::kCbUSBPrinter), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Type(form, Id::kEdIdentif, L"Касса 2");
    Type(form, Id::kEdXOn, L"abc");
    Type(form, Id::kEdXOff, L"");
    Type(form, Id::kEdTimeOutWrite, L"30");
    // The check box starts unticked because IsOpen defaults to false, so this one click stores
    // IsOpen as true.
    Click(form, Id::kCbPortOpen);
    Click(form, Id::kBtnOk);
  });
  EXPECT_EQ(result, 0);
  const TComPortSennings& stored = device_.PortManager().Settings;
  EXPECT_EQ(stored.ComNumber, 35);
  EXPECT_EQ(stored.NetworkPrinterName, L"") << "the USB entry with no printer chosen";
  EXPECT_EQ(stored.FileNamePrint, L"C:\\out.txt") << "only serial, parallel and file take it";
  EXPECT_EQ(stored.XOnChar, 17);
  EXPECT_EQ(stored.XOffChar, 19);
  EXPECT_EQ(stored.TimeOutWrite, 30);
  EXPECT_TRUE(stored.IsOpen);
  EXPECT_EQ(stored.DeviceIdentifier, L"Касса 2");
  EXPECT_EQ(device_.DeviceName(), L"Касса 2");
  EXPECT_EQ(stored.Baud, 4) << "the lists keep what they were loaded with";
  EXPECT_EQ(stored.StopBits, 1);
  // Accepted settings stand in the device's parameters, positions as the values they stand for.
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } parameters[] = {{L"ComNumber", L"201"}, {L"Baud", L"9600"},     {L"StopBits", L"1"},
                    {L"IsOpen", L"1"},      {L"XOnChar", L"17"},    {L"TimeOutWrite", L"30"},
                    {L"NetworkPrinterName", L""}};
  for (const auto& parameter : parameters) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(parameter.name)));
    EXPECT_EQ(device_.GetPropertyText(parameter.name), parameter.value);
  }
}

TEST_F(PortSettingsDialog, BlockingFollowsTheDevicesIsOpenProperty) {
  // A read-only IsOpen property set to "1" is added to the device itself. The device's Settings
  // still say the port closes.
  config::TPropItem& is_open = device_.Properties.Add();
  is_open.SetNameRu(L"IsOpen");
  is_open.SetValue(L"1");
  is_open.SetReadOnly(true);
  struct {
    bool enabled = true, ticked_at_start = true, ticked_by_default = false;
  } seen;
  const int32_t result = ShowSettings([&](HWND form) {
    HWND box = Item(form, Id::kCbPortOpen);
    seen.enabled = IsWindowEnabled(box);
    seen.ticked_at_start = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Click(form, Id::kBtnDefault);
    seen.ticked_by_default = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Click(form, Id::kBtnCancel);
  });
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(seen.enabled) << "a read-only IsOpen cannot be changed here";
  EXPECT_FALSE(seen.ticked_at_start) << "the settings say the port closes";
  EXPECT_TRUE(seen.ticked_by_default) << "the defaults take the device's own IsOpen";
}

// This fixture registers one port named kRegisteredPort for the suite. It removes leftovers before
// registering and everything after the suite ends. Each test shows the port-name panel.
class PortSettingsWithPortNames : public PortSettingsDialog {
 protected:
  static void SetUpTestSuite() {
    testsupport::RemoveDevices(kEnumerator);
    ASSERT_TRUE(testsupport::RegisterPort(
        {kEnumerator, kRegisteredPort, nullptr, &testsupport::kSerialPortInterface}))
        << GetLastError();
  }
  static void TearDownTestSuite() { testsupport::RemoveDevices(kEnumerator); }

  PortSettingsWithPortNames() { device_.show_port_name = true; }
};

// A ComName of "не задано" in lower case still counts as no name. The name list starts with "Не
// задано" and the port list stays enabled. Choosing the registered name disables the port list.
// Choosing "Не задано" again and pressing OK stores an empty ComName.
TEST_F(PortSettingsWithPortNames, NoPortNameInAnyCaseLeavesThePortListInCharge) {
  device_.PortManager().Settings.ComName = L"не задано";
  struct {
    std::wstring first_entry;
    bool port_enabled_at_start = false, port_enabled_with_name = true;
  } seen;
  const int32_t result = ShowSettings([&](HWND form) {
    wchar_t first[64] = {};
    // The buffer is large enough for the first entry of the name list, which the test expects to
    // be "Не задано".
    SendMessageW(Item(form, Id::kCbPortName), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    seen.first_entry = first;
    seen.port_enabled_at_start = IsWindowEnabled(Item(form, Id::kCbPort));
    Choose(form, Id::kCbPortName, kRegisteredPort);
    seen.port_enabled_with_name = IsWindowEnabled(Item(form, Id::kCbPort));
    Choose(form, Id::kCbPortName, L"Не задано");
    Click(form, Id::kBtnOk);
  });
  EXPECT_EQ(seen.first_entry, L"Не задано");
  EXPECT_TRUE(seen.port_enabled_at_start);
  EXPECT_FALSE(seen.port_enabled_with_name);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(device_.PortManager().Settings.ComName, L"");
}

// The full display name chosen in the list is stored as ComName unchanged.
TEST_F(PortSettingsWithPortNames, AChosenPortNameIsStored) {
  const int32_t result = ShowSettings([&](HWND form) {
    Choose(form, Id::kCbPortName, kRegisteredPort);
    Click(form, Id::kBtnOk);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(device_.PortManager().Settings.ComName, kRegisteredPort);
}

// COM7 is a pseudo-terminal of the test prefix; COM9 and LPT3 are not linked to anything.
TEST_F(PortSettingsDialog, AvailabilityMarksOfFreeAbsentAndUnusedPorts) {
  testsupport::SerialLine line(testsupport::RelayScriptPath(), L"COM7");
  ASSERT_TRUE(line.IsReady()) << "the pseudo-terminal relay did not come up";
  struct Case {
    const char* name;
    // The groups are in the order serial, handshake, printer, as the handshake-only case shows by
    // still marking COM 7 free.
    devices::PortGroups groups;
    const wchar_t* network_name;
    bool check;
    std::vector<std::pair<const wchar_t*, int>> marks;
  };
  const Case cases[] = {
      {"serial ports only",
       {true, false, false},
       L"",
       true,
       {{L"COM 7", kMarkFree},
        {L"COM 9", kMarkUnavailable},
        {L"LPT 1", kMarkNotAllowed},
        {L"USB Принтер", kMarkNotAllowed}}},
      {"printers only",
       {false, false, true},
       L" COM7 ",
       true,
       {{L"COM 7", kMarkNotAllowed},
        {L"LPT 3", kMarkUnavailable},
        {L"Сетевой принтер", kMarkFree}}},
      {"handshake counts as serial", {false, true, false}, L"", true, {{L"COM 7", kMarkFree}}},
      {"not asked for",
       {true, true, true},
       L"",
       false,
       {{L"COM 7", kMarkNone}, {L"LPT 1", kMarkNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the shared list and the device before a new dialog opens, since the marks
    // are set when the dialog fills its port list.
    list_.PortGroupFlags = c.groups;
    device_.CheckPortAvailability = c.check;
    device_.PortManager().Settings.NetworkPrinterName = c.network_name;
    std::vector<LRESULT> seen;
    ShowSettings([&](HWND form) {
      HWND ports = Item(form, Id::kCbPort);
      for (const auto& [entry, mark] : c.marks) {
        const LRESULT at = SendMessageW(ports, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(entry));
        // The mark is kept as the entry's item data, so reading it at the found index gives the
        // value to compare.
        seen.push_back(SendMessageW(ports, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
      }
      Click(form, Id::kBtnCancel);
    });
    ASSERT_EQ(seen.size(), c.marks.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], c.marks[i].second)
          << testing::PrintToString(std::wstring(c.marks[i].first));
  }
}

}  // namespace
}  // namespace termblank
