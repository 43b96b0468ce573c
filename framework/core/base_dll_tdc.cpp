// The terminal command set: argument checks and result codes of the three data commands,
// the two terminal properties, and the property handler backed by device parameters.
#include "framework/core/base_dll_tdc.h"

#include <array>
#include <utility>

#include "framework/automation/argument_values.h"
#include "framework/automation/value_table.h"
#include "framework/automation/value_table_ref.h"
#include "framework/config/formats.h"
#include "framework/config/utilities.h"
#include "framework/core/call_server.h"
#include "framework/core/handler_arguments.h"
#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"
#include "framework/win/whole_file.h"

namespace core {

namespace {

// Declared ahead so the table below can point at them.
void WriteDataCommand(void* caller, SAFEARRAY* args, VARIANT& result);
void ReadDataCommand(void* caller, SAFEARRAY* args, VARIANT& result);
void ReadDataFileCommand(void* caller, SAFEARRAY* args, VARIANT& result);

// Installed as table B, so identifiers start at kMethodBaseB: the write command is 20000, the read
// 20001 and the file read 20002; B names are indexed before A and C, so on a clash the B entry
// wins.
constexpr config::MethodEntry kMethodsB[] = {
    {L"ЗаписатьДанные,", 1, &WriteDataCommand},
    {L"ПрочитатьДанные,", 1, &ReadDataCommand},
    {L"ПрочитатьДанныеФайл,", 1, &ReadDataFileCommand},
};

// Identifiers start at kPropertyBaseB, 200000 and 200001; both are read and written through
// DeviceParameterProperty, which passes the Russian name on to the serving device.
constexpr config::PropertyEntry kPropertiesB[] = {
    {L"РежимКонтроляЦен", L"", L"Режим контроля цен", L"Integer", false, L"0",
     L"Режим контроля цен (0/1)", &DeviceParameterProperty},
    {L"ДополнительноеПоле", L"", L"Использовать дополнительное поле", L"Integer", false, L"0",
     L"Использовать дополнительное поле (0/1)", &DeviceParameterProperty},
};
// Checked at compile time, so an entry beyond the config limits fails the build rather than a
// call.
static_assert(config::AllWithinLimits(kMethodsB) && config::AllWithinLimits(kPropertiesB));

bool IsObject(const VARIANT& value) { return config::ValueKind(value) == VT_DISPATCH; }

// The table argument as an object to call by name; false (and the wrong-kind code) when the
// argument is no object.
bool TableObject(const win::ScopedVariant& table, automation::ValueTableRef& object,
                 int32_t& code) {
  if (!IsObject(table.Get())) {
    code = kWrongKind;
    return false;
  }
  object = automation::ValueTableRef::FromVariant(table.Get());
  return true;
}

// The frame every terminal command shares: the serving device, the command's own steps
// (whose coded failure becomes the result), the outcome stored on the device.
template <typename Steps>
void RunTerminalCommand(void* caller, VARIANT& result, Steps steps) {
  // With no serving device the command's steps never run, the result is kNoDevice and nothing is
  // stored on any device.
  CallServer server(caller);
  devices::TDeviceItem* device = server.Device();
  int32_t code = device ? 0 : kNoDevice;
  if (device) {
    try {
      // The object behind the caller must be a terminal one; only coded exceptions are turned into
      // a result here, any other leaves the handler.
      auto* terminal = dynamic_cast<TBaseDllTDC*>(&server.Dll());
      if (!terminal) services::RaisePlain(L"Invalid class typecast");
      steps(*terminal, *device, code);
    } catch (const services::ECodedException& error) {
      code = error.Code();
    }
  }
  // Unless a step or a coded exception changed it, the code stays 0, and it is both stored on the
  // device and returned to the caller.
  if (device) device->SetLastError(code);
  AssignInt(result, code);
}

void WriteDataCommand(void* caller, SAFEARRAY* args, VARIANT& result) {
  RunTerminalCommand(caller, result, [&](TBaseDllTDC& dll, devices::TDeviceItem& device, int32_t& code) {
    HandlerArguments arguments(args, 1);
    const win::ScopedVariant& table = arguments.At(0);
    automation::ValueTableRef object;
    if (!TableObject(table, object, code)) return;
    // An empty table is refused before the device sees it.
    if (object.Bounds().rows <= 0) {
      code = kEmptyTable;
      return;
    }
    dll.WriteData(device, table.Get(), code);
  });
}

void ReadDataCommand(void* caller, SAFEARRAY* args, VARIANT& result) {
  // The arguments live outside the frame so that the filled table can still be written back after
  // the frame has returned.
  HandlerArguments arguments(args, 1);
  win::ScopedVariant& table = arguments.At(0);
  RunTerminalCommand(caller, result, [&](TBaseDllTDC& dll, devices::TDeviceItem& device, int32_t& code) {
    if (!IsObject(table.Get())) {
      code = kWrongKind;
      return;
    }
    dll.ReadData(device, *table.Ptr(), code);
  });
  // Only a table that the terminal filled goes back to the caller.
  if (result.vt == VT_I4 && result.lVal == 0) arguments.WriteBack(0);
}

void ReadDataFileCommand(void* caller, SAFEARRAY* args, VARIANT& result) {
  RunTerminalCommand(caller, result, [&](TBaseDllTDC& dll, devices::TDeviceItem& device, int32_t& code) {
    HandlerArguments arguments(args, 1);
    const win::ScopedVariant& table = arguments.At(0);
    automation::ValueTableRef object;
    if (!TableObject(table, object, code)) return;
    std::array<win::ScopedVariant, 1> file_name;
    // With two or more columns the file name is the first value of row 0, otherwise the first
    // value of the only column.
    if (object.Bounds().columns >= 2)
      automation::ReadTableRow(table.Get(), 0, file_name);
    else
      automation::ReadTableColumn(table.Get(), file_name);
    // The kind is checked before conversion, so a number in that cell gives kWrongKind rather than
    // a converted text.
    if (config::ValueKind(file_name[0].Get()) != VT_BSTR) {
      code = kWrongKind;
      return;
    }
    win::ScopedVariant text = automation::ConvertedValue(file_name[0].Get(), VT_BSTR, L"Имя файла");
    const std::wstring name = win::BstrText(text.Get().bstrVal);
    win::CheckFileName(name);
    dll.ReadDataFile(device, name, code);
  });
}

}  // namespace

std::span<const config::MethodEntry> TerminalMethodsB() { return kMethodsB; }
std::span<const config::PropertyEntry> TerminalPropertiesB() { return kPropertiesB; }

// With no serving device the call does nothing: a read leaves value as it was and a write is
// dropped.
void DeviceParameterProperty(void* caller, bool is_set, VARIANT& value, std::wstring_view name) {
  devices::TDeviceItem* device = CallServer(caller).Device();
  if (!device) return;
  if (is_set) {
    std::wstring text;
    // A value that has no text form is refused with DISP_E_TYPEMISMATCH.
    if (!config::ValueToText(value, text)) win::ThrowHresult(DISP_E_TYPEMISMATCH, L"Значение свойства");
    device->SetPropertyText(name, text);
    return;
  }
  win::ScopedVariant read;
  // A parameter the device's list knows comes back with its own type; any other name comes back as
  // the device's text.
  if (const config::TPropItem* item = device->Properties.Find(name))
    read = item->TypedValue();
  else
    read = win::ScopedVariant::FromText(device->GetPropertyText(name));
  Assign(value, std::move(read));
}

TBaseDllTDC::TBaseDllTDC(std::span<const config::MethodEntry> methods_a,
                         std::span<const config::MethodEntry> methods_c,
                         std::span<const config::PropertyEntry> props_a,
                         DeviceListFactory make_list, TDllObjectBase* const* variable,
                         CallEntryProc call_entry)
    : TBaseDllObj(methods_a, methods_c, props_a, make_list, variable, call_entry) {
  // The base constructor has already indexed tables A and C; this call indexes them again together
  // with B, so B names take precedence.
  SetTablesB(kMethodsB, kPropertiesB);
}

// These bodies leave code untouched, so with them each command returns 0 once its argument checks
// pass.
void TBaseDllTDC::WriteData(devices::TDeviceItem&, const VARIANT&, int32_t&) {}
void TBaseDllTDC::ReadData(devices::TDeviceItem&, VARIANT&, int32_t&) {}
void TBaseDllTDC::ReadDataFile(devices::TDeviceItem&, std::wstring_view, int32_t&) {}

}  // namespace core
