// Shows one of the plug-ins' dialogs for a picture: once the dialog has painted, writes its
// window rectangle (as "WxH+X+Y", the geometry an X screenshot tool crops by) into a file,
// then waits for a second file to appear and closes the dialog.
//
//   dialogshot <dialog> <rectangle file> <close file>
//
// Dialogs are listed by name below; a new dialog is one more entry.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/config/documents.h"
#include "framework/devices/device_item.h"
#include "framework/devices/devices_list.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "plugins/termblank/port_device_item.h"
#include "plugins/termblank/port_settings_dialog.h"
#include "plugins/termdt930/manager_casio_dt900.h"
#include "plugins/termdt930/settings_dialog.h"
#include "support/form_driver.h"
#include "support/probe_form.h"
#include "support/test_ports.h"

namespace {

struct Dialog {
  const wchar_t* name;
  const wchar_t* caption;
  std::function<void()> show;
};

void ShowProbe() {
  probe::ProbeSettings settings = {1, 3, L"Склад 1", true};
  probe::ProbeOptions options;
  options.ports = {{L"Последовательный порт (COM1)", 1},
                   {L"Стандартный последовательный порт по соединению Bluetooth (COM3)", 3}};
  probe::ProbeForm form(settings, options);
  form.ShowModal();
}

// The same form in a colour scheme of the host, to see which colours reach which controls.
void ShowProbeColoured() {
  config::ColourSettings& colours = config::ModuleColourSettings();
  colours.ColorForm = static_cast<int32_t>(RGB(214, 228, 242));
  colours.ColorBody = static_cast<int32_t>(RGB(250, 244, 214));
  colours.ColorFont = static_cast<int32_t>(RGB(128, 0, 0));
  ShowProbe();
}

// The Casio terminal's settings for a device on COM3, with two serial ports registered in the
// picture's own prefix (registered once; the prefix keeps them).
void ShowCasioSettings() {
  if (testsupport::RegisteredDeviceCount("SHOTPORTS") == 0) {
    for (const wchar_t* name :
         {L"Последовательный порт (COM1)",
          L"Стандартный последовательный порт по соединению Bluetooth (COM3)"}) {
      testsupport::RegisterPort({"SHOTPORTS", name, nullptr, &testsupport::kSerialPortInterface});
    }
  }
  std::unique_ptr<devices::TDevicesList> list = termdt930::NewCasioList();
  auto& device = static_cast<termdt930::TManagerCasio_DT900&>(*list->AddNew());
  device.SetPropertyInteger(L"СпособСвязи", 1);
  device.SetPropertyInteger(L"НомерПорта", 3);
  termdt930::TfmCasioDT930Settings dialog(device);
  dialog.ShowModal();
}

// A port-based device whose hook shows the dialog's optional parts, in a list that uses every
// kind of port; the dialog is reached through the device's own ShowSettings.
class ShotPortDevice : public termblank::TPortDeviceItem {
 public:
  using TPortDeviceItem::TPortDeviceItem;
  void BeforeSettingsDialog() override {
    if (termblank::TfmPortSettings2* dialog = termblank::ActivePortSettingsDialog()) {
      if (show_optional_parts) {
        dialog->ShowPortNamePanel();
        dialog->ShowAdvancedGroup();
      }
    }
  }
  bool show_optional_parts = false;
};

class ShotPortList : public devices::TDevicesList {
 public:
  ShotPortList()
      : TDevicesList([](devices::TDevicesList& list) -> devices::TDeviceItem* {
          return new ShotPortDevice(list);
        }) {
    Models.RegisterBaseModel(
        {0x5A1C0E21, 0x77B4, 0x4C4E, {0x9E, 0x61, 0x2F, 0x0D, 0x4B, 0x8A, 0x13, 0x6C}},
        L"Принтер чеков", 1, 0, 0, 0, 0, L"Принтер ", L"PortShot", L"Принтер", L"Принтеры");
    PortGroupFlags = {true, true, true};
  }
};

// The port settings of a device connected to the entry at `port` (an index of the port table),
// with two serial ports and a USB printer registered in the picture's prefix.
void ShowPortSettings(int32_t port, bool optional_parts) {
  if (testsupport::RegisteredDeviceCount("SHOTPORTS") == 0) {
    for (const wchar_t* name :
         {L"Последовательный порт (COM1)",
          L"Стандартный последовательный порт по соединению Bluetooth (COM3)"}) {
      testsupport::RegisterPort({"SHOTPORTS", name, nullptr, &testsupport::kSerialPortInterface});
    }
  }
  const std::string printer = win::WideToAnsi(L"Принтер чеков USB");
  if (testsupport::RegisteredDeviceCount("SHOTUSBPRN") == 0)
    testsupport::RegisterUsbPrinter({"SHOTUSBPRN", "Port_#0001.Hub_#0001", printer.c_str()});
  ShotPortList list;
  auto& device = static_cast<ShotPortDevice&>(*list.AddNew());
  device.SetDeviceName(L"Принтер 1");
  device.show_optional_parts = optional_parts;
  termblank::TComPortSennings& settings = device.PortManager().Settings;
  settings.ComNumber = port;
  settings.ComName = optional_parts ? L"Последовательный порт (COM1)" : L"";
  settings.NetworkPrinterName =
      port == 36   ? L"\\\\склад\\чеки"
      : port == 35 ? L"\\\\?\\root#shotusbprn#0000#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"
                   : L"";
  settings.FileNamePrint = port == 37 ? L"C:\\Обмен\\чеки.txt" : L"";
  settings.FlowControl = 0;
  device.ShowSettings();
}

BOOL CALLBACK SilenceTooltip(HWND window, LPARAM) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (std::wstring(name) == TOOLTIPS_CLASSW) SendMessageW(window, TTM_ACTIVATE, FALSE, 0);
  return TRUE;
}

const Dialog kDialogs[] = {
    {L"probe", probe::kProbeCaption, &ShowProbe},
    {L"probe-coloured", probe::kProbeCaption, &ShowProbeColoured},
    {L"casio-settings", termdt930::kCasioSettingsCaption, &ShowCasioSettings},
    {L"port-serial", termblank::kPortSettingsCaption, [] { ShowPortSettings(0, true); }},
    {L"port-parallel", termblank::kPortSettingsCaption, [] { ShowPortSettings(32, false); }},
    {L"port-usb-printer", termblank::kPortSettingsCaption, [] { ShowPortSettings(35, false); }},
    {L"port-network-printer", termblank::kPortSettingsCaption, [] { ShowPortSettings(36, false); }},
    {L"port-file", termblank::kPortSettingsCaption, [] { ShowPortSettings(37, false); }},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    fwprintf(stderr, L"usage: dialogshot <dialog> <rectangle file> <close file>\n");
    return 2;
  }
  const Dialog* dialog = nullptr;
  for (const Dialog& d : kDialogs)
    if (std::wstring(argv[1]) == d.name) dialog = &d;
  if (!dialog) {
    fwprintf(stderr, L"dialogshot: unknown dialog\n");
    return 2;
  }
  const std::wstring rect_file = argv[2];
  const std::wstring close_file = argv[3];
  bool shown = false;
  testsupport::DriveForm(dialog->caption, dialog->show, [&](HWND form) {
    if (!form) return;
    Sleep(1000);  // the first paint, the tooltips settled
    // The pointer rests over the middle of the screen, where the dialog shows: the hint of the
    // control under it would stand in the picture. The form's tooltips are switched off.
    EnumThreadWindows(GetWindowThreadProcessId(form, nullptr), &SilenceTooltip, 0);
    Sleep(200);
    RECT r;
    GetWindowRect(form, &r);
    char geometry[64];
    snprintf(geometry, sizeof(geometry), "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top,
             r.left, r.top);
    // Atomically: the script polls for the file and must never read half of it. A failed write
    // ends the program, and the script reports that the dialog did not show.
    win::WriteFileAtomically(rect_file, geometry, strlen(geometry));
    shown = true;
    for (int i = 0; i < 600 && !win::IsExistingFile(close_file); ++i) Sleep(100);
  });
  return shown ? 0 : 1;
}
