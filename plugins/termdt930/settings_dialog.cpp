// The Casio terminal's settings dialog: its layout, the port list, and the connection test.
#include "plugins/termdt930/settings_dialog.h"

#include <string_view>

#include "framework/config/utilities.h"
#include "framework/forms/port_plug_picture.h"
#include "framework/ports/port_list.h"
#include "plugins/termdt930/manager_casio_dt900.h"
#include "plugins/termdt930/terminal_exchange.h"

namespace termdt930 {
namespace {

using Id = CasioSettingsControl;
using forms::ControlKind;
using forms::ControlSpec;
using forms::IdOf;

// Must match the name in kCasioParameters, which ConfigurePort also reads.
constexpr wchar_t kMethod[] = L"СпособСвязи";
constexpr wchar_t kPort[] = L"НомерПорта";
// The bottom buttons keep their distance to the right and bottom edges when the form is resized.
constexpr uint8_t kRightBottom = forms::kAnchorRight | forms::kAnchorBottom;

// clang-format off
constexpr ControlSpec kLayout[] = {
    {.id = IdOf(Id::kGroupBox1), .kind = ControlKind::kGroupBox, .text = L" Тип соединения ",
     .x = 8, .y = 11, .width = 313, .height = 117,
     .anchors = forms::kAnchorLeft | forms::kAnchorTop | forms::kAnchorRight},
    {.id = IdOf(Id::kRbIrda), .kind = ControlKind::kRadioButton,
     .text = L"IRDA (инфракрасный адаптер)", .x = 8, .y = 24, .width = 297, .height = 17,
     .hint = L"Обмен через ИК-приемопередатчик", .parent = IdOf(Id::kGroupBox1)},
    {.id = IdOf(Id::kRbCom), .kind = ControlKind::kRadioButton,
     .text = L"Bluetooth / COM порт:", .x = 8, .y = 56, .width = 297, .height = 17,
     .hint = L"Обмен через порт RS232 или виртуальный COM-порт Bluetooth",
     .parent = IdOf(Id::kGroupBox1)},
    {.id = IdOf(Id::kCbPortNumber), .kind = ControlKind::kComboBox, .x = 26, .y = 79,
     .width = 261, .height = 22, .hint = L"Порт для обмена данными",
     .parent = IdOf(Id::kGroupBox1), .item_height = 16},
    {.id = IdOf(Id::kBevel1), .kind = ControlKind::kBevel, .x = 0, .y = 139, .width = 329,
     .height = 10},
    {.id = IdOf(Id::kBtnTestConnection), .kind = ControlKind::kButton,
     .text = L"Проверка связи", .x = 8, .y = 165, .width = 109, .height = 25,
     .anchors = kRightBottom, .hint = L"Проверка связи с терминалом"},
    {.id = IdOf(Id::kBtnOk), .kind = ControlKind::kButton, .text = L"OK", .x = 159,
     .y = 165, .width = 80, .height = 25, .anchors = kRightBottom,
     .hint = L"Сохранить и закрыть", .result = forms::kModalOk},
    {.id = IdOf(Id::kBtnCancel), .kind = ControlKind::kButton, .text = L"Отмена", .x = 241,
     .y = 165, .width = 80, .height = 25, .anchors = kRightBottom,
     .hint = L"Закрыть без сохранения", .result = forms::kModalCancel},
};
// clang-format on

// The port picture's colours: a dark shell, a light face, golden pins.
constexpr forms::PaletteEntry kPortPalette[] = {
    {'#', RGB(48, 48, 64)}, {'s', RGB(200, 204, 212)}, {'o', RGB(184, 134, 11)}};

}  // namespace

// Linear search for the first match. Example: entries with values 3 and 5 and port 5 give index 1;
// port 7 gives none, which LoadFromDevice turns into an empty combo selection.
std::optional<size_t> EntryForPort(const ports::PortList& entries, int32_t port) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value == port) return i;
  return std::nullopt;
}

CasioConnection ChosenConnection(const CasioConnection& stored, bool infrared,
                                 const ports::PortList& entries, std::optional<size_t> selected) {
  // Any non-infrared choice is stored as 1. Example: stored {1, 4}, COM checked, entry 1 of [3, 5]
  // selected gives {1, 5}. An index past the list's end keeps 4.
  CasioConnection chosen = {infrared ? 0 : 1, stored.port};
  if (selected && *selected < entries.size()) chosen.port = entries[*selected].value;
  return chosen;
}

// Serial ports only, listed once when the dialog is built. Their order fixes the combo indexes
// used by EntryForPort and SelectedEntry.
TfmCasioDT930Settings::TfmCasioDT930Settings(TManagerCasio_DT900& device)
    : TfmBaseFormPlu(kCasioSettingsCaption, kCasioSettingsClient, kLayout, IdOf(Id::kBtnOk)),
      device_(device),
      ports_(ports::GetPortList(static_cast<int>(ports::PortKind::kSerial), false, false)),
      images_(16, 16) {
  images_.AddPattern(forms::kPortPlugPattern, kPortPalette);
  // A parameter that is no number raises here, before anything is shown or changed.
  saved_ = {device_.GetInteger(kMethod), device_.GetInteger(kPort)};
  // Balanced by the destructor's Release, so the device outlives a re-entrant removal from its
  // list while the dialog is open.
  device_.AddRef();
}

TfmCasioDT930Settings::~TfmCasioDT930Settings() { device_.Release(); }

void TfmCasioDT930Settings::OnShow() {
  HWND combo = Control(Id::kCbPortNumber);
  // Added in the order of ports_, so a combo index is also an index into ports_.
  for (const ports::PortEntry& entry : ports_)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
  LoadFromDevice();
}

void TfmCasioDT930Settings::OnClick(int id) {
  switch (static_cast<Id>(id)) {
    case Id::kRbIrda:
    case Id::kRbCom:
      // A radio click only changes whether the port combo is enabled; nothing reaches the device
      // until OK or the test.
      ApplyPortRule();
      break;
    case Id::kBtnTestConnection:
      OnTestConnection();
      break;
    default:
      break;
  }
}

void TfmCasioDT930Settings::OnClose(int result) {
  // Any result but OK restores saved_. This also undoes the values that OnTestConnection wrote to
  // the device.
  if (result == forms::kModalOk) {
    ApplyToDevice();
  } else {
    RestoreDevice();
  }
}

void TfmCasioDT930Settings::OnDrawComboItem(int, const DRAWITEMSTRUCT& item) {
  // The plug picture sits at the item's left, and its text starts 4 pixels past the 16-pixel
  // image.
  DrawComboItemWithPicture(item, images_, 0, images_.Width() + 4);
}

void TfmCasioDT930Settings::LoadFromDevice() {
  const CasioConnection stored = {device_.GetInteger(kMethod), device_.GetInteger(kPort)};
  // Any stored method other than 0 selects the COM radio button, matching ConfigurePort's choice.
  const Id method = stored.method == 0 ? Id::kRbIrda : Id::kRbCom;
  CheckRadioButton(Handle(), IdOf(Id::kRbIrda), IdOf(Id::kRbCom), IdOf(method));
  ApplyPortRule();
  const std::optional<size_t> entry = EntryForPort(ports_, stored.port);
  SendMessageW(Control(Id::kCbPortNumber), CB_SETCURSEL,
               entry ? static_cast<WPARAM>(*entry) : static_cast<WPARAM>(-1), 0);
}

void TfmCasioDT930Settings::ApplyToDevice() {
  const CasioConnection stored = {device_.GetInteger(kMethod), device_.GetInteger(kPort)};
  const CasioConnection chosen =
      ChosenConnection(stored, IsChecked(Id::kRbIrda), ports_, SelectedEntry());
  device_.SetPropertyInteger(kMethod, chosen.method);
  // With no serial ports present there is no entry, so the stored port number is left untouched.
  if (!ports_.empty()) device_.SetPropertyInteger(kPort, chosen.port);
}

void TfmCasioDT930Settings::RestoreDevice() {
  device_.SetPropertyInteger(kMethod, saved_.method);
  device_.SetPropertyInteger(kPort, saved_.port);
}

void TfmCasioDT930Settings::ApplyPortRule() {
  EnableWindow(Control(Id::kCbPortNumber), !IsChecked(Id::kRbIrda));
}

void TfmCasioDT930Settings::OnTestConnection() {
  // Writes the dialog's choice first, so Open and ConfigurePort test what is on screen. On Cancel,
  // OnClose puts the opening values back.
  ApplyToDevice();
  int32_t code = kCasioNoDevice;
  {
    // The test is an exchange: no other one runs meanwhile, the device cannot be switched off
    // under it, and its share of the library keeps a device that is on bound when it closes.
    TerminalExchange exchange(device_);
    if (!exchange.Claimed()) {
      code = kTerminalBusy;
    } else {
      // However the test ends, the controls come back before the device closes.
      struct Restore {
        TfmCasioDT930Settings& form;
        TManagerCasio_DT900& device;
        // Declared before busy, so it runs after BusyScope ends. It re-applies the combo rule,
        // lets pending messages through, then closes the device.
        ~Restore() {
          form.ApplyPortRule();
          config::ProcessAllMessages();
          // For a device that is off, this gives up its own share. The exchange's share still
          // keeps the library bound until the block ends.
          device.Close();
        }
      } restore{*this, device_};
      BusyScope busy(*this);
      // Lets waiting messages through before the connect, which can wait up to kConnectWaits
      // rounds.
      config::ProcessAllMessages();
      if (device_.Open()) {
        code = device_.ConnectTerminal();
        // The disconnection's result is ignored; the test reports only whether the link came up.
        if (code == kCasioOk) device_.DisconnectTerminal();
      } else {
        // Open has set LastError, for example kCasioNoLibrary when the library cannot be acquired.
        code = device_.LastError;
      }
    }
  }
  // The message is shown only after the exchange is released, so the modal box does not hold the
  // busy state.
  if (code == kCasioOk) {
    ShowInformation(L"Связь установлена");
  } else {
    std::wstring text;
    // The device's ErrorText gives LastExceptionText for code 9 and the list's table for every
    // other code, the busy code included.
    device_.ErrorText(code, text);
    ShowError(text);
  }
}

bool TfmCasioDT930Settings::IsChecked(Id id) const {
  return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::optional<size_t> TfmCasioDT930Settings::SelectedEntry() const {
  const LRESULT at = SendMessageW(Control(Id::kCbPortNumber), CB_GETCURSEL, 0, 0);
  // CB_ERR means no item is selected, for example when the stored port was absent at load.
  if (at == CB_ERR) return std::nullopt;
  return static_cast<size_t>(at);
}

}  // namespace termdt930
