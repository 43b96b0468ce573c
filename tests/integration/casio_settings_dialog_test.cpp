// The Casio device's settings dialog as an integrator uses it: opened through the host's
// "ИзменитьУстройствоРасш", driven from a second thread against serial ports registered in the
// prefix and the simulated terminal, and judged by what the device holds afterwards (the
// connection mode that switching it on sets in the library).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/ports/port_names.h"
#include "plugins/termdt930/settings_dialog.h"
#include "support/form_driver.h"
#include "support/termblank_session.h"
#include "support/terminal_simulator.h"
#include "support/test_paths.h"
#include "support/test_ports.h"

namespace {

using pluhost::CallOutcome;
using termdt930::CasioSettingsControl;
using termdt930::kCasioSettingsCaption;
using testsupport::HostVariant;
using testsupport::IntOf;

// The suite registers its serial ports under this prefix, and removes whatever the prefix holds
// both before and after the suite.
constexpr char kEnumerator[] = "CASIODIALOG";
constexpr wchar_t kCom3[] = L"Стандартный последовательный порт по соединению Bluetooth (COM3)";
constexpr wchar_t kCom5[] = L"Последовательный порт (COM5)";

HWND Item(HWND form, CasioSettingsControl id) { return GetDlgItem(form, static_cast<int>(id)); }

bool Checked(HWND form, CasioSettingsControl id) {
  return SendMessageW(Item(form, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The exact search starts from the top of the list. An entry that is not found gives CB_ERR, and
// setting that index clears the selection. CB_SETCURSEL sends the dialog no selection notice, so
// the expectations below depend on the dialog reading the combo box itself.
void Select(HWND form, const wchar_t* entry) {
  HWND combo = Item(form, CasioSettingsControl::kCbPortNumber);
  const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(entry));
  SendMessageW(combo, CB_SETCURSEL, at, 0);
}

// Which controls are enabled, as one line: radio buttons, combo box, the three buttons.
std::string EnabledControls(HWND form) {
  std::string line;
  // Six characters in this order: IrDA, COM, port list, test, OK, Cancel. For example, "110111"
  // means that only the port list is disabled.
  for (CasioSettingsControl id :
       {CasioSettingsControl::kRbIrda, CasioSettingsControl::kRbCom,
        CasioSettingsControl::kCbPortNumber, CasioSettingsControl::kBtnTestConnection,
        CasioSettingsControl::kBtnOk, CasioSettingsControl::kBtnCancel})
    line += IsWindowEnabled(Item(form, id)) ? '1' : '0';
  return line;
}

struct TestSeen {
  std::wstring message;
  std::string enabled;  // while the message box shows
};

// Clicks the connection test (posted: its handler shows a message box and would hold a sent
// click) and answers the box.
TestSeen TestConnection(HWND form) {
  PostMessageW(Item(form, CasioSettingsControl::kBtnTestConnection), BM_CLICK, 0, 0);
  // The wait lasts up to 60 s. Without a box, the placeholder text makes any expectation on the
  // message fail with a readable value, and `enabled` stays empty.
  HWND box = testsupport::WaitForMessageBox(form, 60000);
  if (!box) return {L"<no message box>", ""};
  TestSeen seen;
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);
  seen.message = text;
  // This is read while the result box is still up, so it shows the state the controls are left in
  // once the test is over.
  seen.enabled = EnabledControls(form);
  // Sent rather than posted, so the box is closed by the time this returns.
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  return seen;
}

void Click(HWND form, CasioSettingsControl id) { SendMessageW(Item(form, id), BM_CLICK, 0, 0); }

bool HrpLoaded() {
  // This reports whether Hrp.dll beside the test program is loaded in this process, which tells
  // whether the plug-in has let the library go.
  return GetModuleHandleW(testsupport::BesideTestProgram(L"Hrp.dll").c_str()) != nullptr;
}

class CasioSettingsDialog : public testsupport::TermblankSession {
 protected:
  explicit CasioSettingsDialog(
      std::wstring module = testsupport::BesideTestProgram(L"termdt930.plu"))
      : TermblankSession(std::move(module)) {}

  // Leftovers from an earlier run are removed before registering. On failure, the assertion shows
  // the system error code.
  static void SetUpTestSuite() {
    testsupport::RemoveDevices(kEnumerator);
    for (const wchar_t* name : {kCom5, kCom3}) {
      ASSERT_TRUE(testsupport::RegisterPort(
          {kEnumerator, name, nullptr, &testsupport::kSerialPortInterface}))
          << GetLastError();
    }
  }
  static void TearDownTestSuite() { testsupport::RemoveDevices(kEnumerator); }

  // A Casio device with the two connection parameters, made current.
  void AddCasio(int method, int port) {
    // For example, AddCasio(1, 3) yields СпособСвязи 1 and НомерПорта 3. Setting НомерУстройства 1
    // afterwards makes the added device the current one.
    const std::wstring document = L"<Устройство Код=\"" + std::wstring(testsupport::kFirstDevice) +
                                  L"\" Наименование=\"Склад\"><Параметры>"
                                  L"<Параметр Идентификатор=\"СпособСвязи\" Значение=\"" +
                                  std::to_wstring(method) +
                                  L"\"/><Параметр Идентификатор=\"НомерПорта\" Значение=\"" +
                                  std::to_wstring(port) + L"\"/></Параметры></Устройство>";
    ASSERT_FALSE(Call(L"ДобавитьУстройство", {HostVariant::Text(document)}).failed);
    ASSERT_FALSE(Set(L"НомерУстройства", HostVariant::Int(1)).failed);
  }

  // Runs the dialog through the host while `drive` uses it; the call's outcome.
  CallOutcome ShowSettings(const std::function<void(HWND)>& drive) {
    CallOutcome outcome;
    testsupport::DriveForm(
        kCasioSettingsCaption,
        [&] {
          outcome = Call(L"ИзменитьУстройствоРасш", {HostVariant::Text(testsupport::kFirstDevice),
                                                     HostVariant::Text(L"<EquList/>")});
        },
        [&](HWND form) {
          // If the dialog never appears, `drive` is skipped and the host call's outcome is still
          // returned.
          if (form) drive(form);
        });
    return outcome;
  }

  // The connection mode the device sets in the library when it is switched on.
  std::vector<std::string> ModeWhenSwitchedOn() {
    // A fresh simulator state, so Calls holds only what switching on did.
    terminal_.emplace();
    EXPECT_FALSE(Call(L"Включить", {HostVariant::Int(1)}).failed);
    std::vector<std::string> calls;
    for (const auto& call : terminal_->Calls())
      if (call.name.rfind("SetPort", 0) == 0) calls.push_back(call.name + call.rest);
    // The result of switching off is not checked; it only leaves the device off for the next step.
    Call(L"Выключить", {HostVariant::Int(0)});
    return calls;
  }

  // Created with the fixture. Kept as an optional so emplace can start a new state in the middle
  // of a test.
  std::optional<testsupport::SimulatorState> terminal_{std::in_place};
};

TEST_F(CasioSettingsDialog, OpensOnTheStoredPortAndOkStoresTheChoice) {
  // Mode 1 with port 3, so the dialog should open on COM with port 3 chosen.
  AddCasio(1, 3);
  struct {
    bool com_checked = false, irda_checked = true, combo_enabled = false;
    bool combo_enabled_after_irda = true, ok_focused = false;
    std::wstring selected;
    LRESULT entries = 0;
    SIZE client = {};
    std::wstring caption;
  } seen;
  CallOutcome outcome = ShowSettings([&](HWND form) {
    HWND combo = Item(form, CasioSettingsControl::kCbPortNumber);
    seen.client = testsupport::ClientSizeOf(form);
    seen.com_checked = Checked(form, CasioSettingsControl::kRbCom);
    seen.irda_checked = Checked(form, CasioSettingsControl::kRbIrda);
    seen.combo_enabled = IsWindowEnabled(combo);
    seen.selected = testsupport::TextOf(combo);
    seen.entries = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    GUITHREADINFO info = {sizeof(info)};
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
    seen.ok_focused = info.hwndFocus == Item(form, CasioSettingsControl::kBtnOk);

    Click(form, CasioSettingsControl::kRbIrda);
    seen.combo_enabled_after_irda = IsWindowEnabled(combo);
    Click(form, CasioSettingsControl::kRbCom);
    Select(form, kCom5);
    Click(form, CasioSettingsControl::kBtnOk);
  });
  EXPECT_EQ(seen.client.cx, 328);
  EXPECT_EQ(seen.client.cy, 198);
  EXPECT_TRUE(seen.com_checked);
  EXPECT_FALSE(seen.irda_checked);
  EXPECT_TRUE(seen.combo_enabled);
  // Other test programs may leave ports of their own in the prefix, a COM3 among them: the
  // first entry of port 3 by text is selected, whichever it is.
  EXPECT_EQ(ports::PortNumberFromName(seen.selected), 3) << testing::PrintToString(seen.selected);
  EXPECT_GE(seen.entries, 2) << "the ports registered in the prefix are listed";
  EXPECT_TRUE(seen.ok_focused);
  EXPECT_FALSE(seen.combo_enabled_after_irda);

  EXPECT_FALSE(outcome.failed) << outcome.code << " "
                               << testing::PrintToString(outcome.description);
  // The choice made in the dialog, mode 1 and port 5, rather than the stored port 3, is what
  // switching on sends to the library.
  EXPECT_EQ(ModeWhenSwitchedOn(), (std::vector<std::string>{"SetPortMode(1)", "SetPortNum(1, 5)"}));
}

TEST_F(CasioSettingsDialog, CancelAfterATestThatConnectsRestoresBothParameters) {
  // Mode 0 with port 0. No registered port has number 0.
  AddCasio(0, 0);
  std::string stored_port_selected;
  TestSeen test;
  CallOutcome outcome = ShowSettings([&](HWND form) {
    // Port 0 is no port present: nothing is selected.
    stored_port_selected =
        testsupport::TextOf(Item(form, CasioSettingsControl::kCbPortNumber)).empty() ? "none"
                                                                                     : "some";
    Click(form, CasioSettingsControl::kRbCom);
    Select(form, kCom5);
    test = TestConnection(form);
    Click(form, CasioSettingsControl::kBtnCancel);
  });
  EXPECT_EQ(stored_port_selected, "none");
  EXPECT_EQ(test.message, L"Связь установлена");
  // All six controls are enabled again by the time the result of the connection test is shown.
  EXPECT_EQ(test.enabled, "111111");
  // The test used the choice shown, and let the library go once it was over.
  std::vector<std::string> tested;
  for (const auto& call : terminal_->Calls()) tested.push_back(call.name + call.rest);
  EXPECT_NE(std::find(tested.begin(), tested.end(), "SetPortNum(1, 5)"), tested.end())
      << testing::PrintToString(tested);
  EXPECT_TRUE(terminal_->WasCalled("Disconnect"));
  // The library was loaded only for the test and is unloaded once it is over.
  EXPECT_FALSE(HrpLoaded());

  // Cancel makes the host call fail with code -1.
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.code, -1);
  // Cancel puts both stored parameters back to 0, even though the test connected with COM5.
  EXPECT_EQ(ModeWhenSwitchedOn(), (std::vector<std::string>{"SetPortMode(0)", "SetPortNum(0, 0)"}));
}

TEST_F(CasioSettingsDialog, ADeviceThatIsOnKeepsItsLibraryAndTakesTheNewModeAfterATest) {
  AddCasio(0, 0);
  // The device is switched on before the dialog opens, so the library is already loaded when the
  // test runs.
  ASSERT_FALSE(Call(L"Включить", {HostVariant::Int(1)}).failed);
  TestSeen test;
  CallOutcome outcome = ShowSettings([&](HWND form) {
    Click(form, CasioSettingsControl::kRbCom);
    Select(form, kCom3);
    test = TestConnection(form);
    Click(form, CasioSettingsControl::kBtnOk);
  });
  EXPECT_EQ(test.message, L"Связь установлена");
  EXPECT_FALSE(outcome.failed) << outcome.code;
  EXPECT_TRUE(HrpLoaded());
  EXPECT_EQ(IntOf(Get(L"УстройствоВключено").result), 1);

  // The next exchange sets the mode the dialog stored before it connects.
  terminal_.emplace();
  CallOutcome written = Call(
      L"ЗаписатьДанные",
      {HostVariant::Object(pluhost::MakeHostTable({{HostVariant::Object(pluhost::MakeHostTable(
          {{HostVariant::Int(1), HostVariant::Text(L"4600000000017"), HostVariant::Text(L"Молоко"),
            HostVariant::Text(L""), HostVariant::Int(10), HostVariant::Int(0)}}))}}))});
  EXPECT_FALSE(written.failed) << written.code << " "
                               << testing::PrintToString(written.description);
  std::vector<std::string> names = terminal_->CallNames();
  ASSERT_GE(names.size(), 3u);
  // The first three calls must be SetSafeMode, SetPortMode, then port 3 in mode 1: the mode is set
  // before the exchange connects.
  EXPECT_EQ(names[0], "SetSafeMode");
  EXPECT_EQ(names[1], "SetPortMode");
  EXPECT_EQ(terminal_->Calls()[2].name + terminal_->Calls()[2].rest, "SetPortNum(1, 3)");
}

// A copy of the module in a folder without Hrp.dll.
class CasioSettingsWithoutLibrary : public CasioSettingsDialog {
 protected:
  // The folder name carries the process id, so concurrent runs each get their own copy. FALSE lets
  // the copy overwrite one left by an earlier run of the same process.
  static std::wstring CopiedModule() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"casio-dialog-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\termdt930.plu";
    CopyFileW(testsupport::BesideTestProgram(L"termdt930.plu").c_str(), copy.c_str(), FALSE);
    return copy;
  }
  CasioSettingsWithoutLibrary() : CasioSettingsDialog(CopiedModule()) {}
  void TearDown() override {
    // The base teardown runs first. The copy is then deleted before its folder, because
    // RemoveDirectoryW removes only an empty folder.
    CasioSettingsDialog::TearDown();
    DeleteFileW(module_.c_str());
    RemoveDirectoryW(module_.substr(0, module_.find_last_of(L'\\')).c_str());
  }
};

TEST_F(CasioSettingsWithoutLibrary, TheTestReportsTheMissingLibraryAndEnablesTheControlsAgain) {
  AddCasio(1, 3);
  TestSeen by_port, by_infrared;
  ShowSettings([&](HWND form) {
    by_port = TestConnection(form);
    Click(form, CasioSettingsControl::kRbIrda);
    // The same test is run again after switching to IrDA, to check both connection modes.
    by_infrared = TestConnection(form);
    Click(form, CasioSettingsControl::kBtnCancel);
  });
  EXPECT_EQ(by_port.message, L"Отсутствует библиотека HRP.dll");
  EXPECT_EQ(by_port.enabled, "111111");
  EXPECT_EQ(by_infrared.message, L"Отсутствует библиотека HRP.dll");
  // The port list is the one control left disabled, since IrDA needs no port.
  EXPECT_EQ(by_infrared.enabled, "110111") << "the port list follows the infrared choice";
}

}  // namespace
