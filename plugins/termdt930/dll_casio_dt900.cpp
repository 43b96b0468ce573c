// The Casio plug-in object: the host's arguments of the three terminal commands turned into
// calls of the terminal manager.
#include "plugins/termdt930/dll_casio_dt900.h"

#include <array>
#include <span>
#include <string>

#include "framework/automation/value_table.h"
#include "framework/automation/value_table_ref.h"
#include "framework/config/formats.h"
#include "framework/config/utilities.h"
#include "framework/core/call_entry.h"
#include "framework/core/common_set.h"
#include "framework/services/exceptions.h"
#include "plugins/termdt930/manager_casio_dt900.h"

namespace termdt930 {
namespace {

// The result that WriteData and ReadData give when an argument has the wrong kind.
constexpr int32_t kWrongKind = 4;

// The commands work only on a TManagerCasio_DT900. Any other device raises "Invalid class
// typecast".
TManagerCasio_DT900& CasioDevice(devices::TDeviceItem& device) {
  auto* casio = dynamic_cast<TManagerCasio_DT900*>(&device);
  if (!casio) services::RaisePlain(L"Invalid class typecast");
  return *casio;
}

bool IsInteger(const VARIANT& value) { return config::ValueKind(value) == VT_I4; }
bool IsObject(const VARIANT& value) { return config::ValueKind(value) == VT_DISPATCH; }

// Callers check IsInteger first, so the conversion here works on a value that is already VT_I4.
int32_t IntegerOf(const VARIANT& value) {
  win::ScopedVariant converted;
  config::ChangeType(*converted.Ptr(), value, VT_I4);
  return converted.Get().lVal;
}

}  // namespace

TDllCasio_DT900::TDllCasio_DT900(core::TDllObjectBase* const* variable)
    : TBaseDllTDC(core::CommonMethodsA(), core::CommonMethodsC(), core::CommonPropertiesA(),
                  &NewCasioList, variable,
                  reinterpret_cast<core::CallEntryProc>(&core::CallEntry)) {}

void TDllCasio_DT900::WriteData(devices::TDeviceItem& device, const VARIANT& table,
                                int32_t& result) {
  TManagerCasio_DT900& casio = CasioDevice(device);
  // The row count decides how many cells are read. With 1 row, only row 0 is read and the flag is
  // set to 0, so UploadGoods receives true and clears the goods first.
  const LONG rows = automation::ValueTableRef::FromVariant(table).Bounds().rows;
  // The goods table and the flag; a table of one column only (20028 otherwise).
  std::array<win::ScopedVariant, 2> values;
  automation::ReadTableColumn(table, std::span(values).first(rows < 2 ? 1 : 2));
  if (rows < 2) values[1] = win::ScopedVariant::FromInt(0);
  if (!IsObject(values[0].Get()) || !IsInteger(values[1].Get())) {
    result = kWrongKind;
    return;
  }
  // A flag of 0 clears the goods first. Any other integer keeps them.
  result = casio.UploadGoods(values[0].Get(), IntegerOf(values[1].Get()) == 0);
}

void TDllCasio_DT900::ReadData(devices::TDeviceItem& device, VARIANT& table, int32_t& result) {
  TManagerCasio_DT900& casio = CasioDevice(device);
  std::array<win::ScopedVariant, 1> value;
  automation::ReadTableColumn(table, value);
  if (!IsInteger(value[0].Get())) {
    result = kWrongKind;
    return;
  }
  // The one-cell answer is made before the documents are cleared: once it holds the records,
  // nothing is left that could lose them.
  win::ScopedVariant answer;
  win::ScopedVariant records;
  result =
      casio.ReadDocumentsTable(records, IntegerOf(value[0].Get()) == 1, [&](const VARIANT& filled) {
        casio.NewResultTable(1, 1, answer.Put());
        automation::ValueTableRef::FromVariant(answer.Get()).Set(0, 0, filled);
      });
  // On failure the argument stays as it was and the unused answer is freed.
  if (result != 0) return;
  // The old table is adopted before the argument is overwritten, and it is freed when replaced
  // leaves scope.
  win::ScopedVariant replaced = win::ScopedVariant::Adopt(table);
  table = answer.Release();
}

void TDllCasio_DT900::ReadDataFile(devices::TDeviceItem& device, std::wstring_view file_name,
                                   int32_t& result) {
  // The view is copied into a wstring for the manager.
  result = CasioDevice(device).ReadDocumentsToFile(std::wstring(file_name));
}

}  // namespace termdt930
