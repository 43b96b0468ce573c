// The port settings dialog: its layout, the lists, loading and storing the settings, the rules
// that show the fields of the chosen kind of port, and "По умолчанию".
#include "port_settings_dialog.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>

#include "framework/devices/devices_list.h"
#include "framework/ports/port_list.h"
#include "framework/win/text.h"
#include "port_availability.h"
#include "port_device_item.h"
#include "port_entries.h"
#include "port_pictures.h"

namespace termblank {
namespace {

using Id = PortSettingsControl;
using forms::ControlKind;
using forms::ControlSpec;
using forms::IdOf;

// The anchors each control keeps as the form resizes: the two groups and the port name panel
// stretch across the width and stay at the top, "По умолчанию" keeps to the bottom left, OK and
// Отмена to the bottom right, and the bevel stretches across the bottom.
constexpr uint8_t kTopWide = forms::kAnchorLeft | forms::kAnchorTop | forms::kAnchorRight;
constexpr uint8_t kLeftBottom = forms::kAnchorLeft | forms::kAnchorBottom;
constexpr uint8_t kRightBottom = forms::kAnchorRight | forms::kAnchorBottom;
constexpr uint8_t kWideBottom = forms::kAnchorLeft | forms::kAnchorRight | forms::kAnchorBottom;
// OnShow takes this gap off the client height along with the group itself when the advanced group
// is hidden: 503 - 162 - 12 = 329.
constexpr int kGroupGap = 12;  // between the advanced group and what follows it
// Passed to DrawComboItemWithPicture for every port entry drawn, whether or not that entry has a
// picture.
constexpr int kPictureIndent = 18;
// The first entry of the port name list, shown in place of an empty ComName by SelectPortName.
constexpr wchar_t kNoPortName[] = L"Не задано";

// Rows of label and field: labels sit 4 pixels below the top of the field beside them.
// clang-format off
constexpr ControlSpec kLayout[] = {
    {.id = IdOf(Id::kGbPort), .kind = ControlKind::kGroupBox, .text = L" Подключение ",
     .x = 8, .y = 8, .width = 376, .height = 216, .anchors = kTopWide},
    {.id = IdOf(Id::kLbPort), .kind = ControlKind::kLabel, .text = L"Порт:",
     .x = 12, .y = 22, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbPort), .kind = ControlKind::kComboBox, .x = 152, .y = 18, .width = 212,
     .height = 22, .hint = L"Куда подключено устройство", .parent = IdOf(Id::kGbPort),
     .item_height = 16},
    {.id = IdOf(Id::kLbIdentif), .kind = ControlKind::kLabel, .text = L"Идентификатор:",
     .x = 12, .y = 50, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kEdIdentif), .kind = ControlKind::kEdit, .x = 152, .y = 46, .width = 212,
     .height = 21, .hint = L"Имя, под которым устройство видно", .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbPortOpen), .kind = ControlKind::kCheckBox, .text = L"Блокировать",
     .x = 152, .y = 74, .width = 212, .height = 17,
     .hint = L"Держать порт открытым, пока устройство включено", .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbBaudRate), .kind = ControlKind::kLabel, .text = L"Скорость (Baud):",
     .x = 12, .y = 104, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbBaudRate), .kind = ControlKind::kComboBox, .x = 152, .y = 100,
     .width = 100, .height = 21, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbDataBits), .kind = ControlKind::kLabel, .text = L"Данные (Data):",
     .x = 12, .y = 132, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbDataBits), .kind = ControlKind::kComboBox, .x = 152, .y = 128,
     .width = 100, .height = 21, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbDataBitsUnit), .kind = ControlKind::kLabel, .text = L"Бит (Bits)",
     .x = 260, .y = 132, .width = 104, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbStopBits), .kind = ControlKind::kLabel, .text = L"Стоп (Stop):",
     .x = 12, .y = 160, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbStopBits), .kind = ControlKind::kComboBox, .x = 152, .y = 156,
     .width = 100, .height = 21, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbStopBitsUnit), .kind = ControlKind::kLabel, .text = L"Бит (Bits)",
     .x = 260, .y = 160, .width = 104, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbParity), .kind = ControlKind::kLabel, .text = L"Четность (Parity):",
     .x = 12, .y = 188, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbParity), .kind = ControlKind::kComboBox, .x = 152, .y = 184,
     .width = 160, .height = 21, .parent = IdOf(Id::kGbPort)},
    // The printer fields take the place of the serial line settings, which they never show with.
    {.id = IdOf(Id::kLbNetName), .kind = ControlKind::kLabel, .text = L"Сетевое имя принтера:",
     .x = 12, .y = 104, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kEdNetworkPrinterName), .kind = ControlKind::kEdit, .x = 152, .y = 100,
     .width = 212, .height = 21, .hint = L"Например, \\\\сервер\\принтер",
     .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kEdFilePrinter), .kind = ControlKind::kEdit, .x = 152, .y = 100,
     .width = 212, .height = 21, .hint = L"Полное имя файла", .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kLbUSBPrinter), .kind = ControlKind::kLabel, .text = L"USB принтер:",
     .x = 12, .y = 104, .width = 136, .height = 13, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kCbUSBPrinter), .kind = ControlKind::kComboBox, .x = 152, .y = 100,
     .width = 212, .height = 21, .parent = IdOf(Id::kGbPort)},
    {.id = IdOf(Id::kPnPortName), .kind = ControlKind::kPanel, .x = 8, .y = 232, .width = 376,
     .height = 34, .anchors = kTopWide},
    {.id = IdOf(Id::kLbPortName), .kind = ControlKind::kLabel, .text = L"Имя порта:",
     .x = 12, .y = 10, .width = 136, .height = 13, .parent = IdOf(Id::kPnPortName)},
    {.id = IdOf(Id::kCbPortName), .kind = ControlKind::kComboBox, .x = 152, .y = 6,
     .width = 212, .height = 21, .hint = L"Порт, который система называет этим именем",
     .parent = IdOf(Id::kPnPortName)},
    {.id = IdOf(Id::kGbEx), .kind = ControlKind::kGroupBox, .text = L" Дополнительные настройки ",
     .x = 8, .y = 274, .width = 376, .height = 162, .anchors = kTopWide},
    {.id = IdOf(Id::kLbFlowControl), .kind = ControlKind::kLabel, .text = L"Управление потоком:",
     .x = 12, .y = 22, .width = 136, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kCbFlowControl), .kind = ControlKind::kComboBox, .x = 152, .y = 18,
     .width = 144, .height = 21, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbControlDTR), .kind = ControlKind::kLabel, .text = L"DTR:",
     .x = 12, .y = 50, .width = 136, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kCbControlDTR), .kind = ControlKind::kComboBox, .x = 152, .y = 46,
     .width = 144, .height = 21, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbControlRTS), .kind = ControlKind::kLabel, .text = L"RTS:",
     .x = 12, .y = 78, .width = 136, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kCbControlRTS), .kind = ControlKind::kComboBox, .x = 152, .y = 74,
     .width = 144, .height = 21, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbSFOptions), .kind = ControlKind::kLabel, .text = L"XOn/XOff:",
     .x = 12, .y = 106, .width = 136, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kCbSFOptions), .kind = ControlKind::kComboBox, .x = 152, .y = 102,
     .width = 144, .height = 21, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbXOn), .kind = ControlKind::kLabel, .text = L"XOn:",
     .x = 306, .y = 22, .width = 28, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kEdXOn), .kind = ControlKind::kEdit, .x = 334, .y = 18, .width = 30,
     .height = 21, .hint = L"Код символа XOn", .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbXOff), .kind = ControlKind::kLabel, .text = L"XOff:",
     .x = 306, .y = 50, .width = 28, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kEdXOff), .kind = ControlKind::kEdit, .x = 334, .y = 46, .width = 30,
     .height = 21, .hint = L"Код символа XOff", .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kLbTimeOutWrite), .kind = ControlKind::kLabel, .text = L"Тайм-аут записи, с:",
     .x = 12, .y = 134, .width = 136, .height = 13, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kEdTimeOutWrite), .kind = ControlKind::kEdit, .x = 152, .y = 130,
     .width = 48, .height = 21, .parent = IdOf(Id::kGbEx)},
    {.id = IdOf(Id::kBevel), .kind = ControlKind::kBevel, .x = 0, .y = 444, .width = 392,
     .height = 10, .anchors = kWideBottom},
    {.id = IdOf(Id::kBtnDefault), .kind = ControlKind::kButton, .text = L"По умолчанию",
     .x = 8, .y = 470, .width = 100, .height = 25, .anchors = kLeftBottom,
     .hint = L"Показать значения по умолчанию"},
    {.id = IdOf(Id::kBtnOk), .kind = ControlKind::kButton, .text = L"OK", .x = 222, .y = 470,
     .width = 80, .height = 25, .anchors = kRightBottom, .hint = L"Сохранить и закрыть",
     .result = forms::kModalOk},
    {.id = IdOf(Id::kBtnCancel), .kind = ControlKind::kButton, .text = L"Отмена", .x = 304,
     .y = 470, .width = 80, .height = 25, .anchors = kRightBottom,
     .hint = L"Закрыть без сохранения", .result = forms::kModalCancel},
};
// clang-format on

constexpr const wchar_t* kParityTexts[] = {L"Отсутствует (None)", L"Нечетный (Odd)",
                                           L"Четный (Even)", L"Метка (Mark)", L"Пробел (Space)"};
// In this and the next three lists, an entry's position is the value kept in the record
// (SWFlowOptions, FlowControl, ControlDTR, ControlRTS), because Select and Selection work by
// position; reordering the texts changes what stored settings mean.
constexpr const wchar_t* kSoftwareTexts[] = {L"Нет (None)", L"Прием (Receive)",
                                             L"Передача (Transmit)", L"Прием/Передача (Both)"};
constexpr const wchar_t* kFlowTexts[] = {L"Hardware", L"Software", L"None", L"Custom"};
constexpr const wchar_t* kDtrTexts[] = {L"Disable", L"Enable", L"Handshake"};
constexpr const wchar_t* kRtsTexts[] = {L"Disable", L"Enable", L"Handshake", L"Toggle"};

// The serial line rows, shown or hidden together by ApplyPortRule; the printer fields sit in the
// same rows (y = 100), so only one of the two sets is ever visible.
constexpr Id kSerialLine[] = {
    Id::kLbBaudRate, Id::kCbBaudRate, Id::kLbDataBits,     Id::kCbDataBits, Id::kLbDataBitsUnit,
    Id::kLbStopBits, Id::kCbStopBits, Id::kLbStopBitsUnit, Id::kLbParity,   Id::kCbParity};
// The handshake controls, which ApplyPortRule enables or disables rather than hides; the write
// time-out is not among them and stays enabled for every kind of port.
constexpr Id kHandshake[] = {Id::kLbFlowControl, Id::kCbFlowControl, Id::kLbControlDTR,
                             Id::kCbControlDTR,  Id::kLbControlRTS,  Id::kCbControlRTS,
                             Id::kLbSFOptions,   Id::kCbSFOptions,   Id::kLbXOn,
                             Id::kEdXOn,         Id::kLbXOff,        Id::kEdXOff};

// Reads the design height from kLayout, not from the live control, so the id must be one of the
// layout's entries.
int HeightOf(Id id) { return forms::FindControl(kLayout, IdOf(id))->height; }

// A decimal integer with blanks after it allowed, as the fields are typed; none for anything else.
std::optional<int32_t> ParseInteger(const std::wstring& text) {
  // A text that is empty or starts with no digits leaves end at start and gives no value.
  const wchar_t* start = text.c_str();
  wchar_t* end = nullptr;
  // Cleared first so that only an ERANGE set by this call is seen.
  errno = 0;
  // wcstoll skips leading white space and accepts a sign, so " -5" parses; only the tail is
  // checked below.
  const long long value = wcstoll(start, &end, 10);
  // Values outside int32 are refused here: "3000000000" gives none even though wcstoll reads it.
  if (end == start || errno != 0 || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  while (*end == L' ') ++end;
  // Anything other than blanks after the number makes the whole text invalid: "17  " gives 17,
  // "17a" gives none.
  if (*end != L'\0') return std::nullopt;
  return static_cast<int32_t>(value);
}

// Used by StoreRecord so that an empty or non-numeric edit field stores a fixed fallback instead
// of failing.
int32_t IntegerOr(const std::wstring& text, int32_t fallback) {
  return ParseInteger(text).value_or(fallback);
}

// A linear search that returns the position of the first match, or -1 when the value is not in the
// table.
template <size_t N>
int32_t IndexIn(const std::array<int32_t, N>& table, int32_t value) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

int32_t BaudIndexForModelValue(std::wstring_view value) {
  constexpr int32_t k9600 = 4;
  const std::optional<int32_t> rate = ParseInteger(std::wstring(value));
  // "19200" gives its position in kBaudRates if the table holds it, otherwise -1, which clears the
  // selection when loaded. Both "" and "fast" give 4.
  return rate ? IndexIn(kBaudRates, *rate) : k9600;
}

TComPortSennings DefaultPortSettings(const TComPortSennings& current,
                                     const DefaultsSource& source) {
  // Starting from a copy keeps every field that neither LoadDefaults nor the lines below set, such
  // as ComName.
  TComPortSennings defaults = current;
  // Every serial field to its default (the port name and IsOpen are left to the rules below).
  defaults.LoadDefaults();
  // An empty identifier takes the list's next free name; a non-empty one is kept.
  defaults.DeviceIdentifier =
      current.DeviceIdentifier.empty() ? source.free_device_name : current.DeviceIdentifier;
  // Put back from the current settings after LoadDefaults, so the output file stays whatever
  // LoadDefaults does to it.
  defaults.FileNamePrint = current.FileNamePrint;
  // A kept selection wins over the model's rate. The argument of value_or is evaluated either way,
  // so the model text is parsed even when it is not used.
  defaults.Baud = source.kept_baud.value_or(BaudIndexForModelValue(source.model_baud));
  // The fallbacks here and below are list positions, not bit counts: position 0 of kDataBits,
  // position 1 of kStopBits, and parity 0, "Отсутствует (None)".
  defaults.DataBits = source.kept_data_bits.value_or(0);
  defaults.StopBits = source.kept_stop_bits.value_or(1);
  defaults.Parity = source.kept_parity.value_or(0);
  // IsOpen is replaced only when the device has that property; otherwise whatever LoadDefaults
  // left stays.
  if (source.is_open) defaults.IsOpen = *source.is_open;
  return defaults;
}

// The dialog works on record_, a copy of the port manager's settings, and writes it back only in
// OnClose with OK.
TfmPortSettings2::TfmPortSettings2(TPortDeviceItem& device)
    : TfmBaseFormPlu(kPortSettingsCaption, kPortSettingsClient, kLayout, IdOf(Id::kBtnOk)),
      device_(device),
      record_(device.PortManager().Settings),
      images_(16, 16) {
  // OnDrawComboItem uses the mark values from MarkPortAvailability directly as indexes into this
  // image list.
  AddPortMarkPictures(images_);
  // Without an owner list both flags stay false, and that is what MarkPortAvailability is given.
  if (devices::TDevicesList* list = device_.OwnerList()) {
    serial_allowed_ = list->PortGroupFlags.LineSettings || list->PortGroupFlags.FlowControl;
    printer_allowed_ = list->PortGroupFlags.PrinterDestination;
  }
  // A failed walk leaves the list empty or short; the printers read before it are offered.
  usb_list_.Refresh();
  // The records are copied once here; USB printer entry i in the combo box is usb_printers_[i],
  // and StoreRecord and LoadRecord both depend on that.
  usb_printers_ = usb_list_.Items;
  // The identifier shown always comes from the device's current name, not from the stored
  // settings.
  record_.DeviceIdentifier = device_.DeviceName();
  // Without this check marks_ stays empty, FillLists sets no item data, and no port entry gets a
  // picture.
  if (device_.CheckPortAvailability) {
    std::vector<std::wstring> texts;
    // The texts are built in kPortCodes order, the same order FillLists adds the entries, so
    // marks_[i] belongs to entry i.
    for (size_t i = 0; i < kPortCodes.size(); ++i) texts.push_back(PortEntryText(i));
    marks_ =
        MarkPortAvailability(texts, serial_allowed_, printer_allowed_, record_.NetworkPrinterName);
  }
  // Balanced by the Release in the destructor, so the device outlives the dialog that refers to
  // it.
  device_.AddRef();
}

TfmPortSettings2::~TfmPortSettings2() {
  // The USB printer records go with their entries.
  usb_printers_.clear();
  // Released last, after the dialog's own references to USB records are gone.
  device_.Release();
}

// The order matters. The form shrinks before filling, LoadRecord has to follow FillLists because
// it selects by position, and the flow lists and the port name rule are applied to the loaded
// values.
void TfmPortSettings2::OnShow() {
  // The group is hidden unless ShowAdvancedGroup was called before the dialog shows.
  if (!advanced_group_) {
    SetControlVisible(Id::kGbEx, false);
    const SIZE client = ClientSize();
    SetClientSize({client.cx, client.cy - HeightOf(Id::kGbEx) - kGroupGap});
  }
  FillLists();
  if (port_name_panel_) {
    FillPortNames();
  } else {
    // Hiding the panel moves the advanced group up by the panel's 34 pixels and shrinks the form
    // by the same amount; with both hidden the client height becomes 503 - 174 - 34 = 295.
    const int panel = HeightOf(Id::kPnPortName);
    SetControlVisible(Id::kPnPortName, false);
    MoveControl(Id::kGbEx, 0, -panel);
    const SIZE client = ClientSize();
    SetClientSize({client.cx, client.cy - panel});
    // The hidden list is emptied, so it holds no names while it cannot be seen.
    SendMessageW(Control(Id::kCbPortName), CB_RESETCONTENT, 0, 0);
  }
  LoadRecord(record_);
  ReconcileFlow(FlowList::kMode);
  ApplyPortNameRule();
}

// OK and Отмена need no handling here; they close the form through the result given in kLayout.
void TfmPortSettings2::OnClick(int id) {
  if (static_cast<Id>(id) == Id::kBtnDefault) OnDefault();
}

void TfmPortSettings2::OnChange(int id) {
  switch (static_cast<Id>(id)) {
    case Id::kCbPort:
      ApplyPortRule();
      break;
    case Id::kCbPortName:
      ApplyPortNameRule();
      break;
    // Each flow list passes which one the user changed, so flow_ can settle the other three around
    // that choice.
    case Id::kCbFlowControl:
      ReconcileFlow(FlowList::kMode);
      break;
    case Id::kCbControlDTR:
      ReconcileFlow(FlowList::kDtr);
      break;
    case Id::kCbControlRTS:
      ReconcileFlow(FlowList::kRts);
      break;
    case Id::kCbSFOptions:
      ReconcileFlow(FlowList::kSoftware);
      break;
    default:
      break;
  }
}

void TfmPortSettings2::OnClose(int result) {
  // Cancel and any other result leave both record_ and the device as they were.
  if (result != forms::kModalOk) return;
  StoreRecord();
  // The edited identifier becomes the device's name, and the whole settings copy replaces the port
  // manager's.
  device_.SetDeviceName(record_.DeviceIdentifier);
  device_.PortManager().Settings = record_;
}

// For an empty list Windows draws with itemID -1, which is why that case gets no mark instead of a
// CB_GETITEMDATA lookup.
void TfmPortSettings2::OnDrawComboItem(int, const DRAWITEMSTRUCT& item) {
  // Only the port list is drawn by the form. The entry's mark is its picture's index; 0 (not
  // checked) has none.
  const LRESULT mark = item.itemID == static_cast<UINT>(-1)
                           ? kMarkNone
                           : SendMessageW(item.hwndItem, CB_GETITEMDATA, item.itemID, 0);
  // A mark above kMarkNone is the picture's index in images_; everything else draws with -1,
  // meaning no picture.
  DrawComboItemWithPicture(item, images_, mark > kMarkNone ? static_cast<int>(mark) : -1,
                           kPictureIndent);
}

// Every list gets its entries in table order, so a position in a combo box is also a position in
// its table and a value in the record.
void TfmPortSettings2::FillLists() {
  const auto add = [this](Id id, const std::wstring& text) {
    return SendMessageW(Control(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  };
  for (size_t i = 0; i < kPortCodes.size(); ++i) {
    // The position CB_ADDSTRING returns is used for the item data, so the mark lands on the entry
    // that was just added.
    const LRESULT at = add(Id::kCbPort, PortEntryText(i));
    // The mark rides with its entry, where drawing (and anyone reading the list) finds it.
    if (i < marks_.size()) SendMessageW(Control(Id::kCbPort), CB_SETITEMDATA, at, marks_[i]);
  }
  // The lists show the numbers, but the record keeps positions: choosing the third rate stores 2,
  // not the rate.
  for (int32_t rate : kBaudRates) add(Id::kCbBaudRate, std::to_wstring(rate));
  for (int32_t bits : kDataBits) add(Id::kCbDataBits, std::to_wstring(bits));
  for (int32_t bits : kStopBits) add(Id::kCbStopBits, std::to_wstring(bits));
  for (const wchar_t* text : kParityTexts) add(Id::kCbParity, text);
  for (const wchar_t* text : kSoftwareTexts) add(Id::kCbSFOptions, text);
  for (const wchar_t* text : kFlowTexts) add(Id::kCbFlowControl, text);
  for (const wchar_t* text : kDtrTexts) add(Id::kCbControlDTR, text);
  for (const wchar_t* text : kRtsTexts) add(Id::kCbControlRTS, text);
  // Each entry shows the printer's description converted from ANSI, with "активен" or "не активен"
  // after it in parentheses.
  for (const TUSBPrintList::Record& printer : usb_printers_) {
    add(Id::kCbUSBPrinter, win::AnsiToWide(printer->DescriptionText) + L" (" +
                               (printer->Active ? L"активен" : L"не активен") + L")");
  }
}

// The list is cleared first, so filling it again does not duplicate names.
void TfmPortSettings2::FillPortNames() {
  HWND names = Control(Id::kCbPortName);
  SendMessageW(names, CB_RESETCONTENT, 0, 0);
  // Sorted by text without duplicates, as the walk orders them. The combo box itself is not
  // sorted: "Не задано" stays in front.
  SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoPortName));
  for (const ports::PortEntry& port :
       ports::GetPortList(static_cast<int>(ports::PortKind::kSerial), false, false))
    SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port.text.c_str()));
}

// Does nothing while the panel is hidden, so ComName leaves the hidden list untouched.
void TfmPortSettings2::SelectPortName(const std::wstring& name) {
  if (!port_name_panel_) return;
  HWND names = Control(Id::kCbPortName);
  // An empty name selects the "Не задано" entry.
  const std::wstring shown = name.empty() ? std::wstring(kNoPortName) : name;
  // An index of -1 searches the whole list from the start; Windows does not match case in this
  // search.
  LRESULT at = SendMessageW(names, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(shown.c_str()));
  // A stored name of a port that is not present now stays choosable.
  if (at == CB_ERR)
    at = SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  // Selects either the entry found or the one just added for a name the system does not list now.
  SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void TfmPortSettings2::LoadRecord(const TComPortSennings& record) {
  SelectPortName(record.ComName);
  // ComNumber is the position in the port list, and ApplyPortRule runs immediately so the visible
  // fields follow the loaded port.
  Select(Id::kCbPort, record.ComNumber);
  ApplyPortRule();
  Select(Id::kCbBaudRate, record.Baud);
  Select(Id::kCbDataBits, record.DataBits);
  Select(Id::kCbStopBits, record.StopBits);
  Select(Id::kCbParity, record.Parity);
  SetText(Id::kEdIdentif, record.DeviceIdentifier);
  SendMessageW(Control(Id::kCbPortOpen), BM_SETCHECK, record.IsOpen ? BST_CHECKED : BST_UNCHECKED,
               0);
  // The check box shows the stored state but is disabled when the device marks its IsOpen property
  // read-only.
  EnableWindow(Control(Id::kCbPortOpen), !device_.IsPropertyReadOnly(L"IsOpen"));
  // Both printer fields are loaded whatever the port kind; only the visible one is read back by
  // StoreRecord.
  SetText(Id::kEdNetworkPrinterName, record.NetworkPrinterName);
  SetText(Id::kEdFilePrinter, record.FileNamePrint);
  Select(Id::kCbFlowControl, record.FlowControl);
  Select(Id::kCbControlDTR, record.ControlDTR);
  Select(Id::kCbControlRTS, record.ControlRTS);
  Select(Id::kCbSFOptions, record.SWFlowOptions);
  SetText(Id::kEdXOn, std::to_wstring(record.XOnChar));
  SetText(Id::kEdXOff, std::to_wstring(record.XOffChar));
  SetText(Id::kEdTimeOutWrite, std::to_wstring(record.TimeOutWrite));
  // For a USB printer, NetworkPrinterName holds the interface path. The entry with the same path
  // is selected, the last one if several match, and -1 clears the selection when none does.
  if (UsbPrinterSelected()) {
    int32_t chosen = -1;
    for (size_t i = 0; i < usb_printers_.size(); ++i)
      if (win::AnsiToWide(usb_printers_[i]->InterfacePath) == record.NetworkPrinterName)
        chosen = static_cast<int32_t>(i);
    Select(Id::kCbUSBPrinter, chosen);
  }
}

void TfmPortSettings2::StoreRecord() {
  // An empty ComName is stored when no port name is chosen, so the "Не задано" text never reaches
  // the record.
  record_.ComName = PortNameChosen() ? TextOf(Id::kCbPortName) : std::wstring();
  record_.ComNumber = Selection(Id::kCbPort);
  record_.Baud = Selection(Id::kCbBaudRate);
  record_.DataBits = Selection(Id::kCbDataBits);
  record_.StopBits = Selection(Id::kCbStopBits);
  record_.Parity = Selection(Id::kCbParity);
  record_.DeviceIdentifier = TextOf(Id::kEdIdentif);
  record_.IsOpen = SendMessageW(Control(Id::kCbPortOpen), BM_GETCHECK, 0, 0) == BST_CHECKED;
  const PortFields fields = FieldsForEntry(PortEntryText(static_cast<size_t>(record_.ComNumber)),
                                           record_.ComNumber, kPortCodes.size());
  // Only the field of the chosen kind is read back. Every kind other than a USB or network
  // printer, serial ports included, stores the file field, which still holds what LoadRecord put
  // there unless it was edited.
  if (fields.usb_printer) {
    const int printer = Selection(Id::kCbUSBPrinter);
    // No selection, or one past the copied records, stores an empty path.
    record_.NetworkPrinterName =
        printer >= 0 && static_cast<size_t>(printer) < usb_printers_.size()
            ? win::AnsiToWide(usb_printers_[static_cast<size_t>(printer)]->InterfacePath)
            : std::wstring();
  } else if (fields.network_printer) {
    record_.NetworkPrinterName = TextOf(Id::kEdNetworkPrinterName);
  } else {
    record_.FileNamePrint = TextOf(Id::kEdFilePrinter);
  }
  record_.FlowControl = Selection(Id::kCbFlowControl);
  record_.ControlDTR = Selection(Id::kCbControlDTR);
  record_.ControlRTS = Selection(Id::kCbControlRTS);
  record_.SWFlowOptions = Selection(Id::kCbSFOptions);
  // An empty or non-numeric field, e.g. "abc", stores 17 here, 19 below, and 10 for the time-out.
  record_.XOnChar = IntegerOr(TextOf(Id::kEdXOn), 17);
  record_.XOffChar = IntegerOr(TextOf(Id::kEdXOff), 19);
  record_.TimeOutWrite = IntegerOr(TextOf(Id::kEdTimeOutWrite), 10);
}

void TfmPortSettings2::ApplyPortRule() {
  // With no selection the rule is asked about an empty text and index -1.
  const int index = Selection(Id::kCbPort);
  const PortFields fields =
      FieldsForEntry(index < 0 ? std::wstring() : PortEntryText(static_cast<size_t>(index)), index,
                     kPortCodes.size());
  for (Id id : kSerialLine) SetControlVisible(id, fields.serial_line);
  // One label serves both the file and the network printer field; only its text changes.
  SetText(Id::kLbNetName, fields.file ? L"Файл для вывода:" : L"Сетевое имя принтера:");
  SetControlVisible(Id::kLbNetName, fields.file || fields.network_printer);
  SetControlVisible(Id::kEdFilePrinter, fields.file);
  SetControlVisible(Id::kEdNetworkPrinterName, fields.network_printer);
  SetControlVisible(Id::kLbUSBPrinter, fields.usb_printer);
  SetControlVisible(Id::kCbUSBPrinter, fields.usb_printer);
  // The handshake controls stay visible but cannot be used for kinds of port that have no
  // handshake.
  for (Id id : kHandshake) EnableWindow(Control(id), fields.handshake);
}

void TfmPortSettings2::ApplyPortNameRule() {
  // While a port name is chosen the port list is disabled; with the panel hidden the port list
  // keeps whatever enabled state it has.
  if (port_name_panel_) EnableWindow(Control(Id::kCbPort), !PortNameChosen());
}

void TfmPortSettings2::ReconcileFlow(FlowList changed) {
  const FlowChoice shown = {Selection(Id::kCbFlowControl), Selection(Id::kCbControlDTR),
                            Selection(Id::kCbControlRTS), Selection(Id::kCbSFOptions)};
  // flow_ receives the four shown selections and which one changed; all four are written back, so
  // a list the user did not touch can change too.
  const FlowChoice now = flow_.Reconcile(shown, changed);
  Select(Id::kCbFlowControl, now.mode);
  Select(Id::kCbControlDTR, now.dtr);
  Select(Id::kCbControlRTS, now.rts);
  Select(Id::kCbSFOptions, now.software);
}

void TfmPortSettings2::OnDefault() {
  DefaultsSource source;
  // Without an owner list the free name and the model rate stay empty, so an empty identifier
  // stays empty and the baud rate falls back to position 4.
  if (devices::TDevicesList* list = device_.OwnerList()) {
    source.free_device_name = list->NewDeviceName(device_.DeviceName());
    source.model_baud = list->DefaultProperties().GetValueByName(L"Baud");
  }
  // Only a list that is disabled, not merely hidden, keeps its selection; enabled lists take the
  // defaults.
  const auto kept = [this](Id id) -> std::optional<int32_t> {
    if (IsWindowEnabled(Control(id))) return std::nullopt;
    return Selection(id);
  };
  source.kept_baud = kept(Id::kCbBaudRate);
  source.kept_data_bits = kept(Id::kCbDataBits);
  source.kept_stop_bits = kept(Id::kCbStopBits);
  source.kept_parity = kept(Id::kCbParity);
  int32_t is_open = 0;
  if (device_.GetPropertyIntegerIfPresent(L"IsOpen", is_open)) source.is_open = is_open != 0;
  // The defaults reach the controls only; record_ and the device change only if the user then
  // presses OK.
  LoadRecord(DefaultPortSettings(record_, source));
}

int TfmPortSettings2::Selection(Id id) const {
  const LRESULT at = SendMessageW(Control(id), CB_GETCURSEL, 0, 0);
  // -1 stands for no selection; callers treat it as "none".
  return at == CB_ERR ? -1 : static_cast<int>(at);
}

void TfmPortSettings2::Select(Id id, int32_t index) {
  // An index of -1, or one past the end of the list, clears the selection, which is how a rate
  // missing from the table shows.
  SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::wstring TfmPortSettings2::TextOf(Id id) const {
  HWND control = Control(id);
  // One extra character holds the terminator GetWindowTextW writes; the string is then cut to the
  // count it copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TfmPortSettings2::SetText(Id id, const std::wstring& text) {
  SetWindowTextW(Control(id), text.c_str());
}

bool TfmPortSettings2::PortNameChosen() const {
  return IsPortNameChosen(port_name_panel_, TextOf(Id::kCbPortName));
}

bool TfmPortSettings2::UsbPrinterSelected() const {
  // Answers false when nothing is selected, so LoadRecord does not look for a USB printer in that
  // case.
  const int index = Selection(Id::kCbPort);
  return index >= 0 &&
         FieldsForEntry(PortEntryText(static_cast<size_t>(index)), index, kPortCodes.size())
             .usb_printer;
}

}  // namespace termblank
