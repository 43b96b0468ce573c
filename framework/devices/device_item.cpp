// The device item: construction from its list, the base behaviour of the driver operations,
// the properties by name, the host's parameter table and the device document.
#include "framework/devices/device_item.h"

#include <cmath>
#include <vector>

#include "framework/automation/host_objects.h"
#include "framework/automation/identifiers.h"
#include "framework/automation/value_table.h"
#include "framework/automation/value_table_ref.h"
#include "framework/automation/value_text.h"
#include "framework/config/formats.h"
#include "framework/config/global_id.h"
#include "framework/config/name_compare.h"
#include "framework/config/table_records.h"
#include "framework/config/utilities.h"
#include "framework/config/xml_document.h"
#include "framework/devices/devices_list.h"
#include "framework/services/exceptions.h"
#include "framework/services/version_info.h"
#include "framework/win/dispatch.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_safearray.h"

namespace devices {
namespace {

constexpr int32_t kNoDevice = 3;
constexpr int32_t kUnsupportedCommand = 1003;
constexpr int32_t kWrongPropertyType = 20029;
constexpr wchar_t kDeviceNameRow[] = L"ИмяУстройства";
constexpr wchar_t kDeviceNameCaption[] = L"Имя устройства";

std::wstring Stored(std::wstring_view text) { return config::EscapeText(text, true); }
std::wstring Unescaped(std::wstring_view text) { return config::EscapeText(text, false); }

// The value's text under the module's formats; a value without one reads as empty.
std::wstring TextOf(const VARIANT& value) {
  std::wstring text;
  if (!config::ValueToText(value, text)) text.clear();
  return text;
}

bool IsText(const VARIANT& value) { return config::ValueKind(value) == VT_BSTR; }

bool IsBool(const VARIANT& value) { return config::PlainVarType(value) == VT_BOOL; }

bool BoolOf(const VARIANT& value) {
  win::ScopedVariant converted;
  if (!config::ChangeType(*converted.Put(), value, VT_BOOL)) return false;
  return converted.Get().boolVal != VARIANT_FALSE;
}

// A text cell: the stored text unescaped, in a string made once. Only a backslash starts an
// escape, and most texts have none.
VARIANT TextCell(std::wstring_view text) {
  if (text.find(L'\\') == std::wstring_view::npos)
    return win::ScopedVariant::FromText(text).Release();
  return win::ScopedVariant::FromText(Unescaped(text)).Release();
}

// A typed cell, the converted value moved in: texts among the converted values are unescaped
// like every text cell.
VARIANT TypedCell(win::ScopedVariant value) {
  if (value.Type() == VT_BSTR) {
    const BSTR text = value.Get().bstrVal;
    return TextCell(std::wstring_view(text ? text : L"", text ? SysStringLen(text) : 0));
  }
  return value.Release();
}

VARIANT IntCell(LONG value) { return win::ScopedVariant::FromInt(value).Release(); }

// The table handed to the host: its own, through the event support when it gave one, filled
// cell by cell in row order; otherwise one of the module's, which takes the finished cells
// over as they are.
win::ScopedVariant ResultTableOf(IUnknown* event_support, win::ScopedSafearray& cells, LONG rows,
                                 LONG columns) {
  win::ComPtr<automation::IEventSupport2> events =
      automation::QueryEventSupport2(event_support);
  if (!events) {
    win::ComPtr<automation::ISafeArray> own = automation::CreateValueTableOf(cells, VT_VARIANT);
    return win::ScopedVariant::FromDispatch(own.Get());
  }
  win::ScopedVariant table = automation::HostNewValueTable(events.Get());
  automation::ValueTableRef host = automation::ValueTableRef::FromVariant(table.Get());
  host.SetBounds(rows, columns);
  win::SafearrayAccess<VARIANT> at(cells.Get(), 2, VT_VARIANT);
  for (LONG row = 0; row < rows; ++row) {
    for (LONG column = 0; column < columns; ++column) host.Set(row, column, at.At(row, column));
  }
  return table;
}

}  // namespace

TDeviceItem::TDeviceItem(TDevicesList& list) : TRootCollectionItem(&list) {
  interface_.lpVtbl = &kPluDeviceVtbl;
  interface_.owner = this;
  FillDescription();
  // A device about to be read from a document that names it gets its default name only if
  // the document does not name it after all (see TDevicesList::NameIfUnnamed).
  if (!list.DefaultNameDeferred()) SetDeviceName(list.NewDeviceName(L""));
  EventSupport = list.EventSupport;
  DeviceId = config::NewGlobalId();
  Properties.Assign(list.DefaultProperties());
  CreatorThread = GetCurrentThreadId();
  known_model_code_ = list.Models.Current->ModelId;
}

TDeviceItem::~TDeviceItem() = default;

TDevicesList* TDeviceItem::OwnerList() const {
  return static_cast<TDevicesList*>(static_cast<config::TRootCollection*>(GetCollection()));
}

void TDeviceItem::SetDeviceName(std::wstring_view name) {
  device_name_ = name;
  named_ = true;
  if (TDevicesList* list = OwnerList()) list->DeviceRenamed(*this);
}

TDeviceItem* TDeviceItem::FromInterface(IPluDevice* device) {
  return static_cast<Embedded*>(device)->owner;
}

void* TDeviceItem::InterfaceFor(REFIID iid) {
  if (IsEqualIID(iid, automation::kIidPluDevice)) return &interface_;
  return TRootCollectionItem::InterfaceFor(iid);
}

void TDeviceItem::FillDescription() {
  if (TDevicesList* list = OwnerList()) {
    DeviceInfo.EquipmentType = list->CurrentClassShortName();
    DeviceInfo.ModelName = list->CurrentModelName();
  }
  DeviceInfo.Text2.clear();
  const services::TFileVersionNumbers version =
      services::TVersionInfo::OwnModule().FileVersionNumbers();
  DeviceInfo.VersionMajor = static_cast<int32_t>(version.High >> 16);
  DeviceInfo.VersionMinor = static_cast<int32_t>(version.High & 0xFFFF);
  DeviceInfo.VersionBuild = static_cast<int32_t>(version.Low & 0xFFFF);
  DeviceInfo.InstanceName.clear();
  DeviceInfo.Value1 = 1;
  DeviceInfo.Value2 = 0;
  DeviceInfo.Text3.clear();
  AfterDescription();
}

std::wstring TDeviceItem::ResolvePropertyName(std::wstring_view name) {
  return std::wstring(name);
}

void TDeviceItem::AfterDescription() {}

int32_t TDeviceItem::Remove() {
  Detach();
  return 0;
}

int32_t TDeviceItem::AfterLoad() { return 0; }
int32_t TDeviceItem::ShowSettings() { return 0; }
void TDeviceItem::BeforeSettingsDialog() {}
int32_t TDeviceItem::IsSwitchedOn() { return 1; }

void TDeviceItem::SetState(int32_t state) {
  SetLastError(0);
  if (IsSwitchedOn() == state) return;
  SetLastError(0);
  if (state == 1) {
    const bool opened = Open();
    const int32_t code = LastError;
    if (!opened) Close();
    SetLastError(code);
    // A driver that failed without saying why still reports a failure.
    if (!opened && LastError == 0) SetLastError(kNoDevice);
  } else {
    if (Close()) SetLastError(0);
  }
  SetSwitchedOn(LastError == 0 && state != 0);
}

bool TDeviceItem::Open() { return true; }
bool TDeviceItem::Close() { return true; }

int32_t TDeviceItem::ApplyPortSettings() {
  HandlePortSettings(nullptr);
  return 0;
}

void TDeviceItem::SpareProcedure(int32_t) {}
int32_t TDeviceItem::SpareFunction(int32_t) { return 0; }

int32_t TDeviceItem::CheckSwitchedOn() {
  const int32_t code = SwitchedOn ? 0 : kNoDevice;
  SetLastError(code);
  return code;
}

bool TDeviceItem::IsReady(int32_t& code) {
  code = CheckSwitchedOn();
  return code == 0;
}

std::wstring TDeviceItem::GetPropertyText(std::wstring_view name) {
  const config::TPropItem* item = Properties.Find(name);
  return item ? Unescaped(item->GetValue()) : std::wstring();
}

void TDeviceItem::SetPropertyText(std::wstring_view name, std::wstring_view text) {
  Properties.SetValueByName(name, Stored(text));
}

bool TDeviceItem::GetPropertyArray(VARIANT* out) {
  constexpr LONG kColumns = 8;
  const int count = Properties.Count();
  // Every property takes a row of its own; an empty list still gets one empty row.
  SAFEARRAYBOUND bounds[2] = {{kColumns, 0}, {static_cast<ULONG>(count > 0 ? count : 1), 0}};
  win::ScopedSafearray array = win::ScopedSafearray::CreateVariants(2, bounds);
  {
    win::SafearrayAccess<VARIANT> cells(array.Get(), 2, VT_VARIANT);
    for (int i = 0; i < count; ++i) {
      const config::TPropItem& p = Properties.Items(i);
      std::wstring type = p.TypeName();
      if (config::SameName(type, L"Integer") || config::SameName(type, L"Double")) type = L"Number";
      win::ScopedVariant values[7] = {
          win::ScopedVariant::FromText(p.NameRu()), p.TypedValue(),
          win::ScopedVariant::FromText(type),       p.TypedDefault(),
          win::ScopedVariant::FromBool(p.ReadOnly()), win::ScopedVariant::FromText(p.Caption()),
          win::ScopedVariant::FromText(p.Description())};
      for (LONG column = 0; column < 7; ++column)
        cells.At(column, i) = values[column].Release();
    }
  }
  VariantInit(out);
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array.Release();
  return true;
}

int32_t TDeviceItem::UnsupportedCommandCode() { return kUnsupportedCommand; }

bool TDeviceItem::GetPropertyBool(std::wstring_view name) {
  return GetBool(ResolvePropertyName(name.substr(0, kShortTextMax)));
}

int32_t TDeviceItem::GetPropertyInteger(std::wstring_view name) {
  return GetInteger(ResolvePropertyName(name.substr(0, kShortTextMax)));
}

int64_t TDeviceItem::GetPropertyCurrency(std::wstring_view name) {
  // The default rounding mode rounds ties to even, as the currency conversion does.
  return static_cast<int64_t>(
      std::nearbyint(GetFloat(ResolvePropertyName(name.substr(0, kShortTextMax))) * 10000.0));
}

double TDeviceItem::GetPropertyFloat(std::wstring_view name) {
  return GetFloat(ResolvePropertyName(name.substr(0, kShortTextMax)));
}

void TDeviceItem::GetPropertyTextByRef(std::wstring_view name, std::wstring& text) {
  text = GetPropertyText(ResolvePropertyName(name.substr(0, kShortTextMax)));
}

double TDeviceItem::GetPropertyFloat2(std::wstring_view name) { return GetPropertyFloat(name); }

void TDeviceItem::SetPropertyValue(std::wstring_view name, const VARIANT& value) {
  const std::wstring resolved = ResolvePropertyName(name.substr(0, kShortTextMax));
  if (IsBool(value)) {
    SetPropertyText(resolved, BoolOf(value) ? L"1" : L"0");
    return;
  }
  std::wstring text;
  if (!config::ValueToText(value, text)) automation::RaiseUnsupportedType(value);
  SetPropertyText(resolved, text);
}

void TDeviceItem::ErrorText(int32_t code, std::wstring& text) {
  if (TDevicesList* list = OwnerList()) {
    list->ErrorText(code, text);
  } else {
    // A removed device the host still holds has no list to ask; the base text stands in.
    text = BaseErrorText(code);
  }
}

void TDeviceItem::HandlePortSettings(const config::NameValueList*) {}
void TDeviceItem::AddExtraParameters(config::NameValueList*) {}

bool TDeviceItem::GetBool(std::wstring_view name) {
  const std::wstring text = GetPropertyText(name);
  return config::SameName(text, L"True") || text == L"1";
}

int32_t TDeviceItem::GetInteger(std::wstring_view name) {
  std::wstring text = GetPropertyText(name);
  if (text.empty()) text = L"0";
  int32_t value = 0;
  if (!config::TextToInteger(text, value))
    services::RaisePlain(L"\"" + text + L"\" не является целым числом");
  return value;
}

double TDeviceItem::GetFloat(std::wstring_view name) {
  std::wstring text = GetPropertyText(name);
  for (wchar_t& c : text) {
    if (c == L'.' || c == L',') c = L',';
  }
  if (text.empty()) text = L"0";
  double value = 0;
  if (!config::TextToFloat(text, value))
    services::RaisePlain(L"\"" + text + L"\" не является числом с плавающей точкой");
  return value;
}

void TDeviceItem::SetPropertyInteger(std::wstring_view name, int32_t value) {
  SetPropertyText(name, std::to_wstring(value));
}

void TDeviceItem::NewResultTable(int32_t rows, int32_t columns, VARIANT* out) {
  VariantInit(out);
  win::ScopedVariant table;
  win::ComPtr<automation::IEventSupport2> events =
      automation::QueryEventSupport2(EventSupport.Get());
  if (events) {
    table = automation::HostNewValueTable(events.Get());
  } else {
    win::ComPtr<automation::ISafeArray> own = automation::CreateValueTable();
    table = win::ScopedVariant::FromDispatch(own.Get());
  }
  if (rows > 0 && columns > 0) {
    automation::ValueTableRef::FromVariant(table.Get()).SetBounds(rows, columns);
  }
  *out = table.Release();
}

int32_t TDeviceItem::ParameterTable(VARIANT* out) {
  VariantInit(out);
  const LONG rows = Properties.Count() + 1;
  constexpr LONG kColumns = 7;
  // The cells are made first, each value once, and then handed over whole.
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 0}, {kColumns, 0}};
  win::ScopedSafearray cells = win::ScopedSafearray::CreateVariants(2, bounds);
  {
    win::SafearrayAccess<VARIANT> access(cells.Get(), 2, VT_VARIANT);
    // The first index varies fastest; the array is the one just made, 0-based.
    VARIANT* const data = access.Data();
    auto at = [data, rows](LONG row, LONG column) -> VARIANT& { return data[column * rows + row]; };
    at(0, 0) = TextCell(kDeviceNameRow);
    at(0, 1) = TextCell(kDeviceNameCaption);
    at(0, 2) = TextCell(kDeviceNameCaption);
    at(0, 3) = TextCell(L"Строка");
    at(0, 4) = TextCell(device_name_);
    at(0, 5) = IntCell(1);
    at(0, 6) = TextCell(L"");
    // Telling a type name costs a locale-aware comparison per name it is tried against, which
    // is most of a row's time. Both conversions depend on nothing but their text (and the
    // parameter's own description), so a row repeats what it already has: the shown type of
    // the same type name as the row before, the default of a value that is still the default.
    const std::wstring* last_type = nullptr;
    std::wstring host_type;
    for (LONG row = 1; row < rows; ++row) {
      const config::TPropItem& p = Properties.Items(row - 1);
      at(row, 0) = TextCell(p.NameRu());
      at(row, 1) = TextCell(p.Caption());
      at(row, 2) = TextCell(p.Description());
      if (!last_type || *last_type != p.TypeName()) host_type = config::HostTypeText(p.TypeName());
      last_type = &p.TypeName();
      at(row, 3) = TextCell(host_type);
      win::ScopedVariant value = p.TypedValue();
      win::ScopedVariant default_value = p.GetValue() == p.DefaultValue()
                                             ? win::ScopedVariant::CopyOf(value.Get())
                                             : p.TypedDefault();
      at(row, 4) = TypedCell(std::move(value));
      at(row, 5) = IntCell(p.ReadOnly() ? 1 : 0);
      at(row, 6) = TypedCell(std::move(default_value));
    }
  }
  *out = ResultTableOf(EventSupport.Get(), cells, rows, kColumns).Release();
  return 0;
}

int32_t TDeviceItem::ApplyParameterTable(const VARIANT& table) {
  automation::ValueTableRef cells = automation::ValueTableRef::FromVariant(table);
  const LONG rows = cells.Bounds().rows;
  auto cell = [&](LONG row, LONG column) { return cells.Get(row, column); };
  // A text cell in stored form, cut to the record's limit.
  auto stored_text = [](const win::ScopedVariant& v, std::size_t limit, bool escape) {
    std::wstring text = TextOf(v.Get());
    if (escape && IsText(v.Get())) text = Stored(text);
    return text.substr(0, limit);
  };

  for (LONG row = 0; row < rows; ++row) {
    const std::wstring name = stored_text(cell(row, 0), config::kPropertyNameMax, true);
    if (config::SameName(name, kDeviceNameRow)) continue;
    const std::wstring caption = stored_text(cell(row, 1), config::kPropertyNameMax, true);
    // The hint and the default complete the row's description; only the value is kept, so
    // they are read (a failing cell fails the row) and not stored.
    cell(row, 2);
    const std::wstring type = stored_text(cell(row, 3), config::kTypeNameMax, false);
    win::ScopedVariant value = cell(row, 4);
    const bool read_only = BoolOf(cell(row, 5).Get());
    cell(row, 6);

    std::wstring value_text = TextOf(value.Get());
    if (IsText(value.Get())) value_text = Stored(value_text);
    // The host's number columns must hold numbers in the module's own format: "2.5" is
    // refused here although GetFloat would read it.
    if (!read_only && config::SameName(type, L"Число")) {
      double number = 0;
      if (!config::TextToFloat(value_text, number))
        services::RaiseError(kWrongPropertyType, {caption});
    }
    SetPropertyText(name, value_text);
  }
  return 0;
}

int32_t TDeviceItem::LoadFromXml(const VARIANT& document) {
  if (config::ReadDeviceDocument(document, target_) == config::DeviceDocumentForm::kNotFound)
    return 0;
  return AfterLoad();
}

GUID TDeviceItem::ModelCode() {
  if (TDevicesList* list = OwnerList()) known_model_code_ = list->Models.Current->ModelId;
  return known_model_code_;
}

config::DeviceRecord TDeviceItem::SettingsRecord() {
  config::DeviceRecord record{DeviceId, ModelCode(), device_name_, {}};
  for (int i = 0; i < Properties.Count(); ++i) {
    const config::TPropItem& p = Properties.Items(i);
    config::PutNameValue(record.parameters, p.NameRu(), p.GetValue());
  }
  config::NameValueList extra;
  AddExtraParameters(&extra);
  for (const auto& [name, value] : extra) config::PutNameValue(record.parameters, name, value);
  return record;
}

config::XmlNode TDeviceItem::SettingsDocument() {
  return config::WriteDeviceDocument(SettingsRecord());
}

void TDeviceItem::GetSettingsXml(VARIANT* out) {
  VariantInit(out);
  config::XmlNode document = SettingsDocument();
  *out = win::ScopedVariant::FromDispatch(document.Get()).Release();
}

void TDeviceItem::Target::DeviceIdRead(const GUID& id) { owner_.DeviceId = id; }

void TDeviceItem::Target::DeviceNameRead(const std::wstring& name) { owner_.SetDeviceName(name); }

void TDeviceItem::Target::PortSettingsRead(const config::NameValueList& settings) {
  owner_.HandlePortSettings(&settings);
}

void TDeviceItem::Target::ParametersRead(const config::NameValueList& parameters) {
  // Values arrive in their stored form; an existing property keeps its place.
  for (const auto& [name, value] : parameters) owner_.Properties.SetValueByName(name, value);
}

void TDeviceItem::Target::ModelDescriptionsDue(const GUID& model_code) {
  TDevicesList* list = owner_.OwnerList();
  if (!list || !list->ModelDescriptions) return;
  config::TModelItem* model = list->ModelDescriptions->FindByModelCode(model_code);
  if (!model) return;
  for (int i = 0; i < owner_.Properties.Count(); ++i) {
    config::TPropItem& p = owner_.Properties.Items(i);
    if (!p.TypeName().empty()) continue;
    const config::TParameterItem* description = model->Parameters().FindByName(p.NameRu());
    if (!description) continue;
    p.SetCaption(description->FParamDescription);
    p.SetTypeName(description->FParamType);
    p.SetReadOnly(description->FParamReadOnly != 0);
    p.SetDefaultValue(description->FParamDefault);
    p.SetDescription(description->FParamHint);
  }
}

}  // namespace devices
