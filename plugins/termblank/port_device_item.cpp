// The port-based device: on/off through the port manager, the settings as parameters.
#include "port_device_item.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "framework/automation/host_objects.h"
#include "framework/config/name_compare.h"
#include "framework/config/name_key.h"
#include "framework/config/utilities.h"
#include "framework/config/xml_document.h"
#include "framework/devices/devices_list.h"

namespace termblank {
namespace {

constexpr int32_t kNoDevice = 3;
constexpr DWORD kKeepAliveIntervalMs = 1000;

// How a setting is kept as a parameter: a text, an integer, a flag written as 0 or 1, or a
// position in a value table written as the table's value (port code, rate, bits).
enum class Kind { kText, kInteger, kFlag, kPosition };

struct Field {
  const wchar_t* name;
  Kind kind;
  std::wstring TComPortSennings::*text = nullptr;
  int32_t TComPortSennings::*integer = nullptr;  // also the position
  bool TComPortSennings::*flag = nullptr;
  std::span<const int32_t> table = {};
  size_t unplaced = 0;  // the position's slot among the device's unplaced values
};

constexpr Field TextField(const wchar_t* name, std::wstring TComPortSennings::*member) {
  return {name, Kind::kText, member};
}
constexpr Field IntegerField(const wchar_t* name, int32_t TComPortSennings::*member) {
  return {name, Kind::kInteger, nullptr, member};
}
constexpr Field FlagField(const wchar_t* name, bool TComPortSennings::*member) {
  return {name, Kind::kFlag, nullptr, nullptr, member};
}
constexpr Field PositionField(const wchar_t* name, int32_t TComPortSennings::*member,
                              std::span<const int32_t> table, size_t slot) {
  return {name, Kind::kPosition, nullptr, member, nullptr, table, slot};
}

// Every setting the device keeps as a parameter, in the order they are read.
constexpr Field kFields[] = {
    TextField(L"ComName", &TComPortSennings::ComName),
    PositionField(L"ComNumber", &TComPortSennings::ComNumber, kPortCodes, 0),
    PositionField(L"Baud", &TComPortSennings::Baud, kBaudRates, 1),
    PositionField(L"DataBits", &TComPortSennings::DataBits, kDataBits, 2),
    PositionField(L"StopBits", &TComPortSennings::StopBits, kStopBits, 3),
    IntegerField(L"Parity", &TComPortSennings::Parity),
    FlagField(L"UseEventWord", &TComPortSennings::UseEventWord),
    FlagField(L"RS485Mode", &TComPortSennings::RS485Mode),
    IntegerField(L"BaseAddress", &TComPortSennings::BaseAddress),
    IntegerField(L"InSize", &TComPortSennings::InSize),
    IntegerField(L"OutSize", &TComPortSennings::OutSize),
    IntegerField(L"BufferFull", &TComPortSennings::BufferFull),
    IntegerField(L"BufferResume", &TComPortSennings::BufferResume),
    IntegerField(L"ControlDTR", &TComPortSennings::ControlDTR),
    IntegerField(L"ControlRTS", &TComPortSennings::ControlRTS),
    IntegerField(L"FlowControl", &TComPortSennings::FlowControl),
    IntegerField(L"SWFlowOptions", &TComPortSennings::SWFlowOptions),
    IntegerField(L"XOnChar", &TComPortSennings::XOnChar),
    IntegerField(L"XOffChar", &TComPortSennings::XOffChar),
    IntegerField(L"TimeOutWrite", &TComPortSennings::TimeOutWrite),
    FlagField(L"IsOpen", &TComPortSennings::IsOpen),
    TextField(L"NetworkPrinterName", &TComPortSennings::NetworkPrinterName),
    TextField(L"FileNamePrint", &TComPortSennings::FileNamePrint),
};

// The groups the device list enables one by one, each in its written order: the line, the
// flow control, the printer destination.
constexpr const wchar_t* kLineGroup[] = {L"ComName",  L"ComNumber", L"Baud",  L"DataBits",
                                         L"StopBits", L"Parity",    L"IsOpen"};
constexpr const wchar_t* kFlowGroup[] = {L"FlowControl",   L"ControlDTR", L"ControlRTS",
                                         L"SWFlowOptions", L"XOnChar",    L"XOffChar",
                                         L"TimeOutWrite"};
constexpr const wchar_t* kPrinterGroup[] = {L"NetworkPrinterName", L"FileNamePrint"};

size_t FieldIndex(std::wstring_view name) {
  for (size_t i = 0; i < std::size(kFields); ++i) {
    if (name == kFields[i].name) return i;
  }
  return std::size(kFields);  // not reached: the groups name fields of the table
}

// The position of the value in its table; none when the table does not hold it.
std::optional<int32_t> PositionOf(std::span<const int32_t> table, int32_t value) {
  const auto found = std::find(table.begin(), table.end(), value);
  if (found == table.end()) return std::nullopt;
  return static_cast<int32_t>(found - table.begin());
}

// The manager stores plain function pointers with the device as their argument; they call
// into the device, which stays registered for as long as its manager lives.
bool CancelTestOf(void* device) noexcept {
  return static_cast<TPortDeviceItem*>(device)->TaskCancelled();
}

void ProgressOf(void* device, int32_t, int32_t) noexcept {
  static_cast<TPortDeviceItem*>(device)->KeepAlive();
}

}  // namespace

TPortDeviceItem::TPortDeviceItem(devices::TDevicesList& list)
    : TDeviceItem(list), port_manager_(std::make_unique<TPortManager>()) {
  port_manager_->Device = this;
  port_manager_->SetCancelTest(&CancelTestOf, this);
  port_manager_->PrinterPort->Device = this;
  port_manager_->PrinterPort->Progress = &ProgressOf;
  known_groups_ = list.PortGroupFlags;
}

TPortDeviceItem::~TPortDeviceItem() {
  // The manager's destruction must not call back into a device that is half gone.
  port_manager_->PrinterPort->Progress = nullptr;
  port_manager_->PrinterPort->Device = nullptr;
  port_manager_->SetCancelTest(nullptr, nullptr);
  port_manager_->Device = nullptr;
  port_manager_.reset();
}

int32_t TPortDeviceItem::IsSwitchedOn() { return port_manager_->OpenFlag ? 1 : 0; }

int32_t TPortDeviceItem::CheckSwitchedOn() {
  const int32_t code = port_manager_->OpenFlag ? 0 : kNoDevice;
  SetLastError(code);
  return code;
}

void TPortDeviceItem::SetState(int32_t state) {
  SetLastError(0);
  if (state == 1) {
    ApplyPortSettings();
    const bool opened = Open();
    const int32_t code = LastError;
    port_manager_->SetOpenFlag(opened);
    if (!opened) SetState(0);
    // A port that is to stay open between commands is left to them.
    if (!port_manager_->Settings.IsOpen) port_manager_->ClosePort(true);
    SetLastError(code);
    // A driver that failed without saying why still reports a failure.
    if (!opened && LastError == 0) SetLastError(kNoDevice);
    SetSwitchedOn(opened);
  } else {
    port_manager_->SetOpenFlag(false);
    Close();
    port_manager_->ClosePort(true);
    SetSwitchedOn(false);
  }
}

int32_t TPortDeviceItem::ApplyPortSettings() {
  HandlePortSettings(nullptr);
  return 0;
}

void TPortDeviceItem::HandlePortSettings(const config::NameValueList* settings) {
  if (!settings) {
    for (size_t i = 0; i < std::size(kFields); ++i) ReadSetting(i, GetPropertyText(kFields[i].name));
    return;
  }
  // Each pair's name is folded once: comparing every setting's name with every pair's would
  // cost a locale-aware comparison per pair and setting, most of a long device list's read.
  // Names that compare equal have equal keys, so the first pair whose key matches and whose
  // name compares equal is the one a walk comparing every name would find.
  std::vector<std::string> keys;
  keys.reserve(settings->size());
  for (const auto& pair : *settings) keys.push_back(config::NameKey(pair.first));
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const std::wstring_view name = kFields[i].name;
    const std::string key = config::NameKey(name);
    for (size_t j = 0; j < keys.size(); ++j) {
      const auto& pair = (*settings)[j];
      if (keys[j] != key || !config::SameName(pair.first, name)) continue;
      // The document's values are in their stored one-line form, as the properties keep them.
      ReadSetting(i, config::EscapeText(pair.second, false));
      break;
    }
  }
}

void TPortDeviceItem::ReadSetting(size_t field, const std::wstring& text) {
  if (text.empty()) return;
  const Field& f = kFields[field];
  TComPortSennings& settings = port_manager_->Settings;
  if (f.kind == Kind::kText) {
    settings.*f.text = text;
    return;
  }
  // A text that is no integer changes nothing, as an absent one does; it stays in the
  // properties all the same.
  int32_t value = 0;
  const bool is_integer = config::TextToInteger(text, value);
  switch (f.kind) {
    case Kind::kInteger:
      if (is_integer) settings.*f.integer = value;
      break;
    case Kind::kFlag:
      if (is_integer) settings.*f.flag = value != 0;
      break;
    case Kind::kPosition: {
      const std::optional<int32_t> position =
          is_integer ? PositionOf(f.table, value) : std::nullopt;
      if (position) {
        settings.*f.integer = *position;
        unplaced_[f.unplaced].reset();
      } else {
        unplaced_[f.unplaced] = UnplacedValue{text, settings.*f.integer};
      }
      break;
    }
    case Kind::kText:
      break;
  }
}

std::optional<std::wstring> TPortDeviceItem::SettingText(size_t field) const {
  const Field& f = kFields[field];
  const TComPortSennings& settings = port_manager_->Settings;
  switch (f.kind) {
    case Kind::kText:
      return settings.*f.text;
    case Kind::kInteger:
      return std::to_wstring(settings.*f.integer);
    case Kind::kFlag:
      return std::wstring(settings.*f.flag ? L"1" : L"0");
    case Kind::kPosition: {
      const int32_t position = settings.*f.integer;
      const std::optional<UnplacedValue>& unplaced = unplaced_[f.unplaced];
      if (unplaced && unplaced->position == position) return unplaced->text;
      // A negative rate position leaves the rate as it is: there is no value to write.
      if (position < 0 || static_cast<size_t>(position) >= f.table.size()) return std::nullopt;
      return std::to_wstring(f.table[static_cast<size_t>(position)]);
    }
  }
  return std::nullopt;
}

void TPortDeviceItem::AddExtraParameters(config::NameValueList* parameters) {
  // A removed device the host still holds writes the groups its list last enabled.
  if (const devices::TDevicesList* list = OwnerList()) known_groups_ = list->PortGroupFlags;
  const struct {
    bool enabled;
    std::span<const wchar_t* const> names;
  } groups[] = {{known_groups_.LineSettings, kLineGroup},
                {known_groups_.FlowControl, kFlowGroup},
                {known_groups_.PrinterDestination, kPrinterGroup}};
  for (const auto& group : groups) {
    if (!group.enabled) continue;
    for (const wchar_t* name : group.names) {
      const std::optional<std::wstring> text = SettingText(FieldIndex(name));
      if (!text) continue;
      if (parameters) {
        config::PutNameValue(*parameters, name, config::EscapeText(*text, true));
      } else {
        SetPropertyText(name, *text);
      }
    }
  }
}

void TPortDeviceItem::KeepAlive() try {
  if (!CallerTask) return;
  if (GetTickCount() - LastCallTick <= kKeepAliveIntervalMs) return;
  automation::TaskKeepAlive(CallerTask);
  LastCallTick = GetTickCount();
} catch (...) {
  // The keep-alive only reassures the host; a failing one must not end the operation whose
  // progress it reports.
}

bool TPortDeviceItem::TaskCancelled() {
  return CallerTask != nullptr && automation::TaskCancelled(CallerTask);
}

bool TPortDeviceItem::GetPropertyIntegerIfPresent(std::wstring_view name, int32_t& value) {
  if (!Properties.Find(name)) return false;
  value = GetInteger(name);
  return true;
}

bool TPortDeviceItem::IsPropertyReadOnly(std::wstring_view name) {
  const config::TPropItem* item = Properties.Find(name);
  return item != nullptr && item->ReadOnly();
}

}  // namespace termblank
