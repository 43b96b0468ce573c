// A small form made with the dialog layer, for the layer's tests and for the screenshot
// program: a group of two radio buttons with an owner-drawn port list, a panel with a label,
// an edit field and a check box, a bevel and three buttons. The settings it edits live in a
// plain struct with pure load and store functions; the window code only moves values between
// the controls and that struct.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/errors/exceptions.h"
#include "framework/forms/base_form_plu.h"
#include "framework/forms/image_list.h"

namespace probe {

using forms::ControlKind;
using forms::ControlSpec;
using forms::IdOf;

// Values the form edits, kept apart from any window so they can be loaded, stored and compared
// without one; after LoadProbeSettings, method is only ever 0 or 1.
struct ProbeSettings {
  int32_t method = 0;  // 0 infrared, 1 port
  int32_t port = 0;
  std::wstring name;
  bool keep_log = false;
};

// What a device would hold: parameter name to one-line value.
using ProbeValues = std::map<std::wstring, std::wstring>;

// Reads a base-10 value: a missing key, an empty text or any characters left after the digits give
// the fallback, so "12" yields 12 while "12a" and "" yield fallback; wcstol skips leading blanks,
// so " 7" yields 7.
inline int32_t IntegerOr(const ProbeValues& values, const wchar_t* name, int32_t fallback) {
  auto found = values.find(name);
  if (found == values.end() || found->second.empty()) return fallback;
  wchar_t* end = nullptr;
  const long value = wcstol(found->second.c_str(), &end, 10);
  return *end == L'\0' ? static_cast<int32_t>(value) : fallback;
}

// Anything but 0 is the port; a missing or malformed number reads as 0.
inline ProbeSettings LoadProbeSettings(const ProbeValues& values) {
  ProbeSettings settings;
  // Collapses every nonzero value, such as "2" or "-1", to method 1.
  settings.method = IntegerOr(values, L"СпособСвязи", 0) == 0 ? 0 : 1;
  settings.port = IntegerOr(values, L"НомерПорта", 0);
  // The name is taken as it stands, with no parsing, and stays empty when the key is absent.
  if (auto found = values.find(L"Имя"); found != values.end()) settings.name = found->second;
  settings.keep_log = IntegerOr(values, L"Журнал", 0) != 0;
  return settings;
}

// Overwrites just these four keys and leaves any other entries of the map alone; loading the
// result gives back method, port, name and keep_log, because keep_log is written as "1" or "0".
inline void StoreProbeSettings(const ProbeSettings& settings, ProbeValues& values) {
  values[L"СпособСвязи"] = std::to_wstring(settings.method);
  values[L"НомерПорта"] = std::to_wstring(settings.port);
  values[L"Имя"] = settings.name;
  values[L"Журнал"] = settings.keep_log ? L"1" : L"0";
}

// Ids count up by one from 100 in this order, so kInfrared is 101 and kPort 102; ShowSettings
// passes these two to CheckRadioButton as a range, so they must stay adjacent with kInfrared
// first.
enum class Probe : int {
  kGroup = 100,
  kInfrared,
  kPort,
  kPorts,
  kPanel,
  kNameLabel,
  kName,
  kKeepLog,
  kBevel,
  kTest,
  kOk,
  kCancel,
};

inline constexpr wchar_t kProbeCaption[] = L"Проба формы";
// Client size in pixels; OnShow keeps this width and takes shrink_by off this height.
inline constexpr SIZE kProbeClient = {328, 262};
inline constexpr uint8_t kRightBottom = forms::kAnchorRight | forms::kAnchorBottom;

// One entry a control, kept in rows as the form designer lists them.
// clang-format off
inline constexpr ControlSpec kProbeLayout[] = {
    {.id = IdOf(Probe::kGroup), .kind = ControlKind::kGroupBox, .text = L" Тип соединения ",
     .x = 8, .y = 11, .width = 313, .height = 117,
     .anchors = forms::kAnchorLeft | forms::kAnchorTop | forms::kAnchorRight},
    {.id = IdOf(Probe::kInfrared), .kind = ControlKind::kRadioButton,
     .text = L"IRDA (инфракрасный адаптер)", .x = 8, .y = 24, .width = 297, .height = 17,
     .hint = L"Обмен через ИК-приемопередатчик", .parent = IdOf(Probe::kGroup)},
    {.id = IdOf(Probe::kPort), .kind = ControlKind::kRadioButton, .text = L"Bluetooth / COM порт:",
     .x = 8, .y = 56, .width = 297, .height = 17, .hint = L"Обмен через порт",
     .parent = IdOf(Probe::kGroup)},
    {.id = IdOf(Probe::kPorts), .kind = ControlKind::kComboBox, .x = 26, .y = 79, .width = 261,
     .height = 22, .hint = L"Порт для обмена данными", .parent = IdOf(Probe::kGroup),
     .item_height = 16},
    {.id = IdOf(Probe::kPanel), .kind = ControlKind::kPanel, .x = 8, .y = 136, .width = 313,
     .height = 56, .anchors = forms::kAnchorLeft | forms::kAnchorTop | forms::kAnchorRight},
    {.id = IdOf(Probe::kNameLabel), .kind = ControlKind::kLabel, .text = L"Имя устройства:",
     .x = 8, .y = 8, .width = 120, .height = 13, .parent = IdOf(Probe::kPanel)},
    {.id = IdOf(Probe::kName), .kind = ControlKind::kEdit, .x = 8, .y = 26, .width = 180,
     .height = 21, .hint = L"Имя, под которым устройство видно", .parent = IdOf(Probe::kPanel)},
    {.id = IdOf(Probe::kKeepLog), .kind = ControlKind::kCheckBox, .text = L"Вести журнал",
     .x = 200, .y = 28, .width = 105, .height = 17, .parent = IdOf(Probe::kPanel)},
    {.id = IdOf(Probe::kBevel), .kind = ControlKind::kBevel, .x = 0, .y = 203, .width = 329,
     .height = 10},
    {.id = IdOf(Probe::kTest), .kind = ControlKind::kButton, .text = L"Проверка связи", .x = 8,
     .y = 229, .width = 109, .height = 25, .anchors = forms::kAnchorLeft | forms::kAnchorBottom,
     .hint = L"Проверка связи с терминалом"},
    {.id = IdOf(Probe::kOk), .kind = ControlKind::kButton, .text = L"OK", .x = 159, .y = 229,
     .width = 80, .height = 25, .anchors = kRightBottom, .hint = L"Сохранить и закрыть",
     .result = forms::kModalOk},
    {.id = IdOf(Probe::kCancel), .kind = ControlKind::kButton, .text = L"Отмена", .x = 241,
     .y = 229, .width = 80, .height = 25, .anchors = kRightBottom,
     .hint = L"Закрыть без сохранения", .result = forms::kModalCancel},
};
// clang-format on

// A serial port plug, 16 × 16: grey body, dark pins, transparent elsewhere.
inline constexpr std::string_view kPortPicture[] = {
    "................", "................", "................", "..############..",
    ".#gggggggggggg#.", ".#g.o.o.o.o.og#.", ".#gggggggggggg#.", "..#g.o.o.o.og#..",
    "..#gggggggggg#..", "...##########...", "................", "................",
    "................", "................", "................", "................",
};
// Gives each letter used in kPortPicture its colour.
inline constexpr forms::PaletteEntry kPortPalette[] = {
    {'#', RGB(64, 64, 64)}, {'g', RGB(192, 192, 192)}, {'o', RGB(32, 32, 160)}};

// Shapes one form run: ports fills the list at show, test_fails_with_exception makes the test
// button throw, and test_connects picks the message shown otherwise.
struct ProbeOptions {
  std::vector<std::pair<std::wstring, int32_t>> ports;  // entry text and port number
  bool test_connects = true;
  bool test_fails_with_exception = false;
  int shrink_by = 0;  // shrinks the client area at show, as a dialog hiding a group would
};

class ProbeForm : public forms::TfmBaseFormPlu {
 public:
  // The settings are held by reference, so the caller's struct must outlive the form and receives
  // the edited values on OK.
  ProbeForm(ProbeSettings& settings, ProbeOptions options)
      : TfmBaseFormPlu(kProbeCaption, kProbeClient, kProbeLayout, IdOf(Probe::kOk)),
        settings_(settings),
        options_(std::move(options)),
        images_(16, 16) {
    // The list holds this one picture at index 0, which OnDrawComboItem draws; its 16 × 16 size
    // matches the rows of kPortPicture.
    images_.AddPattern(kPortPicture, kPortPalette);
  }

  const forms::ImageList& Images() const { return images_; }

 protected:
  // The list is filled before ShowSettings, because ShowSettings selects the entry by searching
  // item data and would find nothing in an empty list.
  void OnShow() override {
    HWND ports = Control(Probe::kPorts);
    for (const auto& [text, number] : options_.ports) {
      const LRESULT at =
          SendMessageW(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // The port number rides as item data on the index CB_ADDSTRING returned, so it stays with
      // its entry wherever the list placed it; the entry text need not contain the number.
      SendMessageW(ports, CB_SETITEMDATA, at, number);
    }
    ShowSettings(settings_);
    // With shrink_by 40 the client area becomes 328 × 222.
    if (options_.shrink_by) SetClientSize({kProbeClient.cx, kProbeClient.cy - options_.shrink_by});
  }

  // Either radio button re-evaluates the port list; OK, Cancel and the other controls fall to
  // default.
  void OnClick(int id) override {
    switch (static_cast<Probe>(id)) {
      case Probe::kInfrared:
      case Probe::kPort:
        ApplyPortRule();
        break;
      case Probe::kTest:
        OnTestConnection();
        break;
      default:
        break;
    }
  }

  void OnClose(int result) override {
    // Only OK copies the controls back; any other result leaves the caller's settings as they
    // were.
    if (result == forms::kModalOk) settings_ = ReadSettings();
  }

  void OnDrawComboItem(int id, const DRAWITEMSTRUCT& item) override {
    // Text starts after the picture plus a 4-pixel gap, 20 pixels for the 16-wide image.
    DrawComboItemText(item, images_.Width() + 4);
    // An itemID of -1 marks no item to draw, so no picture is drawn then.
    if (item.itemID != static_cast<UINT>(-1))
      images_.Draw(0, item.hDC, item.rcItem.left, item.rcItem.top);
  }

 private:
  bool IsChecked(Probe id) const {
    // An indeterminate state counts as unchecked.
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  // The list is disabled only while infrared is checked; with neither radio button checked it
  // stays enabled.
  void ApplyPortRule() { EnableWindow(Control(Probe::kPorts), !IsChecked(Probe::kInfrared)); }

  void ShowSettings(const ProbeSettings& settings) {
    // Checks one button of the range and clears the other.
    CheckRadioButton(Handle(), IdOf(Probe::kInfrared), IdOf(Probe::kPort),
                     IdOf(settings.method == 0 ? Probe::kInfrared : Probe::kPort));
    HWND ports = Control(Probe::kPorts);
    const LRESULT count = SendMessageW(ports, CB_GETCOUNT, 0, 0);
    // Linear search: the first entry carrying the port number wins, and a number not in the list
    // leaves the selection unchanged.
    for (LRESULT i = 0; i < count; ++i) {
      if (SendMessageW(ports, CB_GETITEMDATA, i, 0) == settings.port) {
        SendMessageW(ports, CB_SETCURSEL, i, 0);
        break;
      }
    }
    SetWindowTextW(Control(Probe::kName), settings.name.c_str());
    SendMessageW(Control(Probe::kKeepLog), BM_SETCHECK, settings.keep_log ? BST_CHECKED : 0, 0);
    // Checks set from code send no click, so OnClick never runs for them; the rule has to be
    // applied here.
    ApplyPortRule();
  }

  ProbeSettings ReadSettings() const {
    // Starts from the stored settings, so the port survives when nothing is selected and
    // CB_GETCURSEL returns CB_ERR.
    ProbeSettings settings = settings_;
    settings.method = IsChecked(Probe::kInfrared) ? 0 : 1;
    const LRESULT at = SendMessageW(Control(Probe::kPorts), CB_GETCURSEL, 0, 0);
    if (at != CB_ERR)
      settings.port =
          static_cast<int32_t>(SendMessageW(Control(Probe::kPorts), CB_GETITEMDATA, at, 0));
    HWND name = Control(Probe::kName);
    // One extra place for the terminator; for "COM" the buffer is 4 wide, GetWindowTextW returns
    // 3, and the resize trims the text to those 3 characters.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(name)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(name, text.data(), static_cast<int>(text.size()))));
    settings.name = text;
    settings.keep_log = IsChecked(Probe::kKeepLog);
    return settings;
  }

  void OnTestConnection() {
    {
      // The inner block ends the busy scope before any message box opens; when RaiseText throws,
      // the scope still ends during unwinding, the remaining steps are skipped and the exception
      // leaves OnTestConnection.
      BusyScope busy(*this);
      if (options_.test_fails_with_exception) errors::RaiseText(L"Проба не удалась");
    }
    ApplyPortRule();
    if (options_.test_connects)
      ShowInformation(L"Связь установлена");
    else
      ShowError(L"Отсутствует библиотека HRP.dll");
  }

  // A reference member, so the form cannot be copy-assigned.
  ProbeSettings& settings_;
  ProbeOptions options_;
  forms::ImageList images_;
};

}  // namespace probe
