// Value table tests and readers over value tables (by late binding) and plain arrays.
#include "framework/automation/value_table.h"

#include "framework/automation/array_cells.h"
#include "framework/services/exceptions.h"

namespace automation {

namespace {

// Raised when a source has the wrong shape for the reader: wrong dimension count, a missing row or
// too few columns.
constexpr int32_t kBadStructure = 20028;
constexpr int32_t kBadParameterType = 21004;

// Follows one level of VT_BYREF; gives null for a non-array or a null reference.
SAFEARRAY* ArrayOf(const VARIANT& value) {
  if (!(value.vt & VT_ARRAY)) return nullptr;
  if (value.vt & VT_BYREF) return value.pparray ? *value.pparray : nullptr;
  return value.parray;
}

}  // namespace

namespace {

// Readers empty every place first, so a place they never reach is Empty rather than left holding
// an earlier value.
void EmptyAll(std::span<win::ScopedVariant> places) {
  for (win::ScopedVariant& place : places) place.Reset();
}

}  // namespace

// A by-reference dispatch or a VT_UNKNOWN value never counts as a table here.
bool IsValueTable(const VARIANT& value) {
  if (value.vt != VT_DISPATCH || !value.pdispVal) return false;
  win::ComPtr<ISafeArray> table;
  return SUCCEEDED(value.pdispVal->QueryInterface(kIidSafeArray, table.PutVoid())) && table;
}

void ReadArrayElements(SAFEARRAY* array, std::span<win::ScopedVariant> places) {
  EmptyAll(places);
  if (!array) return;
  // One index per element: a table-shaped array is the wrong structure for this reader.
  if (SafeArrayGetDim(array) != 1) services::RaiseErrorCode(kBadStructure);
  // If the bound queries fail, these starting values give an empty range, so every place stays
  // Empty.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  // Places are matched to the array's own indices, not shifted to its lower bound: with bounds
  // 1..3 and three places, place 0 stays Empty and places 1 and 2 get elements 1 and 2.
  for (LONG i = 0; i < static_cast<LONG>(places.size()); ++i) {
    if (i < lower || i > upper) continue;
    places[i] = ReadCell(array, &i);
  }
}

void WriteArrayElements(SAFEARRAY* array, std::span<const VARIANT> values) {
  if (!array || SafeArrayGetDim(array) != 1) services::RaiseErrorCode(kBadStructure);
  // Writes from index 0 whatever the array's lower bound.
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) WriteCell(array, &i, values[i]);
}

void ReadTableColumn(const VARIANT& source, std::span<win::ScopedVariant> places) {
  if (source.vt & VT_ARRAY) {
    ReadArrayElements(ArrayOf(source), places);
    return;
  }
  ValueTableRef table = ValueTableRef::FromVariant(source);
  const auto [rows, columns] = table.Bounds();
  if (columns != 1) services::RaiseErrorCode(kBadStructure);
  EmptyAll(places);
  // Fewer rows than places leave the rest Empty: with 2 rows and 4 places, places 2 and 3 stay
  // Empty.
  for (LONG i = 0; i < static_cast<LONG>(places.size()) && i < rows; ++i)
    places[i] = table.Get(i, 0);
}

void ReadTableRow(const VARIANT& source, LONG row, std::span<win::ScopedVariant> places) {
  // n is the last field index; with no places it is -1, and nothing is read.
  LONG n = static_cast<LONG>(places.size()) - 1;
  VARTYPE type = source.vt & ~VT_BYREF;
  if (type == VT_DISPATCH || type == VT_UNKNOWN) {
    ValueTableRef table = ValueTableRef::FromVariant(source);
    const auto [rows, columns] = table.Bounds();
    // For example, three places make n equal 2, so the table needs at least three columns.
    if (row < 0 || row >= rows || n >= columns) services::RaiseErrorCode(kBadStructure);
    for (LONG i = 0; i <= n; ++i) places[i] = table.Get(row, i);
    return;
  }
  SAFEARRAY* array = ArrayOf(source);
  if (!array) services::RaiseErrorCode(kBadParameterType);
  if (SafeArrayGetDim(array) != 2) services::RaiseErrorCode(kBadStructure);
  LONG upper_fields = 0, upper_records = 0;
  SafeArrayGetUBound(array, 1, &upper_fields);
  SafeArrayGetUBound(array, 2, &upper_records);
  if (row > upper_records || n > upper_fields) services::RaiseErrorCode(kBadStructure);
  // A plain array is read transposed: its first index is the field, its second the record.
  for (LONG i = 0; i <= n; ++i) {
    LONG at[2] = {i, row};
    places[i] = ReadCell(array, at);
  }
}

}  // namespace automation
