// The value table's interface slots, its by-name members and the operations behind both.
#include "framework/automation/safe_array.h"

#include <algorithm>
#include <cstdint>

#include "framework/automation/array_cells.h"
#include "framework/automation/value_table_files.h"
#include "framework/automation/value_text.h"
#include "framework/config/formats.h"
#include "framework/services/error_boundary.h"
#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_safearray.h"

namespace automation {

namespace {

// Converts through config::ChangeType into a fresh scoped variant; any refusal becomes
// DISP_E_TYPEMISMATCH, so IntOf and TextOf fail the same way on a value that cannot take the
// requested type.
win::ScopedVariant Converted(const VARIANT& value, VARTYPE type) {
  win::ScopedVariant out;
  if (!config::ChangeType(*out.Ptr(), value, type))
    win::ThrowHresult(DISP_E_TYPEMISMATCH, L"TSafeArray");
  return out;
}

// Reads a row, column or count as a 32-bit integer; a VT_I4 value is read directly with no scoped
// copy, while anything else (a double 2.0, the text "3") goes through Converted and raises a type
// mismatch when that fails.
LONG IntOf(const VARIANT& value) {
  if (value.vt == VT_I4) return value.lVal;  // nothing to convert
  return Converted(value, VT_I4).Get().lVal;
}

// An argument of the dispatch record read where it lies, as GetArg reads it (through a
// by-reference variant; one without a target reads as Empty) but without GetArg's copy: a
// cell takes its own copy of the value anyway. Null when the record has no such argument.
const VARIANT* ArgInPlace(const TCallArgs& args, int index) {
  // A shared Empty variant for a by-reference variant without a target, so such an argument reads
  // as a value and null keeps meaning only "no such argument".
  static const VARIANT kEmpty = {};
  const int count = TBaseAutoObject::ArgCount(args.Params);
  if (index < 0 || index >= count) return nullptr;
  // The record holds arguments in reverse order: with a count of 3, index 0 is rgvarg[2] and index
  // 2 is rgvarg[0].
  const VARIANT& arg = args.Params->rgvarg[count - 1 - index];
  if (arg.vt == (VT_VARIANT | VT_BYREF) && !arg.pvarVal) return &kEmpty;
  return &win::Unwrapped(arg);
}

// Used for file names: the argument may be any value that converts to text, and a failed
// conversion raises a type mismatch.
std::wstring TextOf(const VARIANT& value) {
  return win::BstrText(Converted(value, VT_BSTR).Get().bstrVal);
}

// Both dimensions start at index 0 and get at least one element, so rows 0 and columns 5 make a 1
// x 5 array, while the table's counts keep the 0 and cell checks refuse every index.
win::ScopedSafearray NewVariantTable(LONG rows, LONG columns) {
  // The system's element count is 32 bits wide and may wrap: a table whose storage cannot
  // be addressed is refused before it is made, not allocated short.
  uint64_t cells = uint64_t(std::max(rows, 1L)) * uint64_t(std::max(columns, 1L));
  // With the 16-byte VARIANT of a 32-bit build the limit is 0x7FFFFFFF / 16 = 134217727 cells, so
  // 20000 x 10000 = 200000000 cells is refused with E_OUTOFMEMORY.
  if (cells > 0x7FFFFFFFull / sizeof(VARIANT)) win::ThrowHresult(E_OUTOFMEMORY, L"SetBounds");
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(std::max(rows, 1L)), 0},
                              {static_cast<ULONG>(std::max(columns, 1L)), 0}};
  return win::ScopedSafearray::CreateVariants(2, bounds);
}

// Wraps the array without copying it; the receiver, here content_ through Reset, owns the array
// from then on.
VARIANT ArrayValue(SAFEARRAY* array, VARTYPE element_type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | element_type;
  v.parray = array;
  return v;
}

// The message ends with the numeric type code without flags, e.g. 8 for text.
[[noreturn]] void RaiseTypeClass(VARTYPE type_class) {
  services::RaisePlain(L"Ошибка типа параметра. " + std::to_wstring(type_class));
}

// A value passed by reference is stored as the value it refers to.
win::ScopedVariant Dereferenced(const VARIANT& value) {
  // Removes VT_BYREF so the switch sees the plain type: 0x4003 (VT_I4 by reference) becomes 3.
  VARTYPE type_class = value.vt & ~VT_BYREF;
  // A by-reference value with a null target raises the same type error as an unsupported type,
  // before anything is dereferenced.
  if (!value.byref) RaiseTypeClass(type_class);
  switch (type_class) {
    case VT_I4:
      return win::ScopedVariant::FromInt(*value.plVal);
    case VT_R8:
      return win::ScopedVariant::FromDouble(*value.pdblVal);
    case VT_CY: {
      // Currency is kept as a double of the same amount; its 8 bytes are not a double.
      double amount = 0;
      // VarR8FromCy scales the 64-bit currency integer down by 10000: a stored 123450 becomes
      // 12.345.
      VarR8FromCy(*value.pcyVal, &amount);
      return win::ScopedVariant::FromDouble(amount);
    }
    case VT_DATE: {
      // A date is an OLE date double, so it is built as a double and then retagged VT_DATE to keep
      // its type.
      win::ScopedVariant v = win::ScopedVariant::FromDouble(*value.pdate);
      v.Ptr()->vt = VT_DATE;
      return v;
    }
    case VT_BSTR:
      return win::ScopedVariant::FromText(win::BstrText(*value.pbstrVal));
    case VT_DISPATCH:
      return win::ScopedVariant::FromDispatch(*value.ppdispVal);
    case VT_VARIANT: {
      win::ScopedVariant v;
      // VariantCopyInd copies the referenced variant and resolves a further by-reference inside
      // it, so the cell gets a value of its own; its failure HRESULT is raised.
      HRESULT hr = VariantCopyInd(v.Ptr(), value.pvarVal);
      if (FAILED(hr)) win::ThrowHresult(hr, L"VariantCopyInd");
      return v;
    }
    default:
      // Arrays by reference and every other type are refused with the type error.
      RaiseTypeClass(type_class);
  }
}

// Maps to the -1/0 VARIANT_BOOL that the file slots' out-parameters expect.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

TSafeArray::TSafeArray(win::ComPtr<ITypeInfo> type_info, std::wstring prog_id)
    : TAutoComObject(kIidSafeArray, std::move(type_info), L"TSafeArray"),
      prog_id_(std::move(prog_id)) {
  // A new table holds a 1 x 1 variant array while both counts stay 0, so it reports itself empty
  // yet Array() finds an array.
  content_.Reset(ArrayValue(NewVariantTable(1, 1).Release(), VT_VARIANT));
}

SAFEARRAY* TSafeArray::Array() const {
  if (!(content_.Type() & VT_ARRAY) || !content_.Get().parray)
    services::RaisePlain(L"Таблица значений не содержит массива");
  return content_.Get().parray;
}

void TSafeArray::DoSetBounds(LONG rows, LONG columns) {
  // Negative counts return silently, and an unchanged size returns without reallocating, so a
  // repeated SetBounds with the same numbers keeps every cell.
  if (rows < 0 || columns < 0 || (rows == row_count_ && columns == column_count_)) return;
  // The new array is built whole before the old one is replaced, so a refused size or a failed
  // copy leaves the table as it was.
  win::ScopedSafearray table = NewVariantTable(rows, columns);
  if (content_.Type() & VT_ARRAY) {
    // Only the overlap is copied: from 3 x 4 to 2 x 6, rows 0-1 and columns 0-3 keep their values
    // and columns 4-5 stay Empty.
    LONG keep_rows = std::min(rows, row_count_);
    LONG keep_columns = std::min(columns, column_count_);
    for (LONG r = 0; r < keep_rows; ++r) {
      for (LONG c = 0; c < keep_columns; ++c) {
        LONG at[2] = {r, c};
        win::ScopedVariant cell = ReadCell(content_.Get().parray, at);
        WriteCell(table.Get(), at, cell.Get());
      }
    }
  }
  // Counts change only once the new contents are complete.
  content_.Reset(ArrayValue(table.Release(), VT_VARIANT));
  // Counts may be 0 here, e.g. after SetBounds(0, 5), which leaves every index out of range though
  // the array has 1 x 5 elements.
  row_count_ = rows;
  column_count_ = columns;
}

win::ScopedVariant TSafeArray::DoGetValue(LONG row, LONG column) const {
  // Indexes are checked against the counts, not the array's bounds, so a table with 0 rows refuses
  // row 0 even though its array has one row.
  if (row < 0 || row >= row_count_ || column < 0 || column >= column_count_)
    services::RaisePlain(L"Номер элемента массива за пределами границ.");
  LONG at[2] = {row, column};
  return ReadCell(Array(), at);
}

void TSafeArray::DoSetValue(LONG row, LONG column, const VARIANT& value) {
  // The message carries both indexes, both counts and the value's display text, so the failing
  // assignment can be told apart.
  if (row < 0 || row >= row_count_ || column < 0 || column >= column_count_) {
    services::RaisePlain(services::FormatTemplate(
        L"Номер элемента массива за пределами границ. X:%d Y:%d CountX:%d CountY:%d\r\n%s",
        {row, column, row_count_, column_count_, ValueDisplayText(value)}));
  }
  LONG at[2] = {row, column};
  // Dereferenced raises for by-reference types it does not handle, before anything is written, so
  // the cell keeps its old value.
  if (value.vt & VT_BYREF) {
    win::ScopedVariant stored = Dereferenced(value);
    WriteCell(Array(), at, stored.Get());
  } else {
    WriteCell(Array(), at, value);
  }
}

void TSafeArray::Adopt(SAFEARRAY* array, VARTYPE element_type) {
  // A null array leaves the current content and counts unchanged.
  if (!array) return;
  // Cells are read by the declared type: an array of two dimensions whose elements really
  // have that type, or nothing is taken over (the caller keeps the array).
  if (SafeArrayGetDim(array) != 2) services::RaisePlain(L"Массив должен быть двумерным");
  VARTYPE actual = VT_EMPTY;
  // When SafeArrayGetVartype fails, the declared type is taken as given and only the dimension
  // check applies.
  if (SUCCEEDED(SafeArrayGetVartype(array, &actual)) && actual != element_type)
    RaiseTypeClass(element_type);
  // The counts come from the upper bounds alone: upper bounds 9 and 2 give 10 rows and 3 columns.
  LONG upper_rows = 0, upper_columns = 0;
  SafeArrayGetUBound(array, 1, &upper_rows);
  SafeArrayGetUBound(array, 2, &upper_columns);
  // Reset releases the previous content; the counts are set only after the array has been taken
  // over.
  content_.Reset(ArrayValue(array, element_type));
  row_count_ = upper_rows + 1;
  column_count_ = upper_columns + 1;
}

// Slots.

HRESULT __stdcall TSafeArray::SetBounds(LONG rows, LONG columns) noexcept try {
  // Each slot follows the same pattern: the operation raises, and the catch turns any exception
  // into a failing HRESULT with prog_id_ as the error source.
  DoSetBounds(rows, columns);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::SetValue(LONG row, LONG column, VARIANT value) noexcept try {
  DoSetValue(row, column, value);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

// Hands out the table's own array, not a copy; it stays owned by content_ and is replaced by the
// next SetBounds or adopt.
HRESULT __stdcall TSafeArray::__PSA(SAFEARRAY** array) noexcept try {
  if (!array) return E_POINTER;
  *array = content_.Type() & VT_ARRAY ? content_.Get().parray : nullptr;
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::ElementType(LONG* type) noexcept try {
  if (!type) return E_POINTER;
  *type = content_.Type() & ~VT_ARRAY;
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::IsEmpty(LONG* empty) noexcept try {
  if (!empty) return E_POINTER;
  *empty = Empty() ? 1 : 0;
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::__SetPSA(SAFEARRAY* array) noexcept try {
  // This slot declares variant elements, so Adopt refuses an array whose recorded element type is
  // another one.
  Adopt(array, VT_VARIANT);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::__SetPSAOfType(SAFEARRAY* array, LONG type) noexcept try {
  // The type is accepted with or without VT_ARRAY: both 8 and 0x2008 declare text elements.
  Adopt(array, static_cast<VARTYPE>(type & ~VT_ARRAY));
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::GetBounds(LONG* rows, LONG* columns) noexcept try {
  if (!rows || !columns) return E_POINTER;
  *rows = row_count_;
  *columns = column_count_;
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::SaveToFile(BSTR file_name, VARIANT_BOOL* done) noexcept try {
  // The operation's own success goes to done when the caller passed it; a raised error still
  // becomes the returned HRESULT.
  bool ok = TableSaveToFile(*this, win::BstrText(file_name));
  if (done) *done = Bool(ok);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::LoadFromFile(BSTR file_name, VARIANT_BOOL* done) noexcept try {
  bool ok = TableLoadFromFile(*this, win::BstrText(file_name));
  if (done) *done = Bool(ok);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::LoadFromFileAsStream(BSTR file_name,
                                                   VARIANT_BOOL* done) noexcept try {
  bool ok = TableLoadFromFileAsStream(*this, win::BstrText(file_name));
  if (done) *done = Bool(ok);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::SaveToFileAsStream(BSTR file_name,
                                                 VARIANT_BOOL* done) noexcept try {
  bool ok = TableSaveToFileAsStream(*this, win::BstrText(file_name));
  if (done) *done = Bool(ok);
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

HRESULT __stdcall TSafeArray::GetValue(LONG row, LONG column, VARIANT* value) noexcept try {
  if (!value) return E_POINTER;
  // The result is cleared first, so a failed read leaves it Empty.
  VariantClear(value);
  win::ScopedVariant cell = DoGetValue(row, column);
  *value = cell.Release();
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException(prog_id_.c_str());
}

// By-name members: identifiers 0-13 in this order, the same for every table of the module.
const TSharedMembers* TSafeArray::SharedMembers() {
  // A function-local static: built on first use and shared by every table, so RegisterMembers runs
  // once per module.
  static const TSharedMembers members(&TSafeArray::RegisterMembers);
  return &members;
}

void TSafeArray::RegisterMembers(TSharedMembers& members) {
  // The handlers receive the object through TCallArgs and cast it back, which holds because these
  // members are registered only for TSafeArray.
  auto self = [](const TCallArgs& a) -> TSafeArray& { return static_cast<TSafeArray&>(*a.Object); };
  auto arg = [](const TCallArgs& a, int i) { return GetArg(a.Params, i); };
  // Each file method takes one argument converted to text; the operation's bool is dropped and the
  // result variant is left untouched.
  auto file_method = [&members, self](const wchar_t* name,
                                      bool (*operation)(ISafeArray&, std::wstring_view)) {
    members.AddMethod(name, 1, [self, operation](const TCallArgs& a, VARIANT&) {
      operation(self(a), TextOf(GetArg(a.Params, 0).Get()));
    });
  };

  members.AddMethod(L"GetBounds", 2, [self](const TCallArgs& a, VARIANT&) {
    // GetBounds returns the counts through its two arguments, not through the result.
    SetArg(a.Params, 0, win::ScopedVariant::FromInt(self(a).row_count_).Get());
    SetArg(a.Params, 1, win::ScopedVariant::FromInt(self(a).column_count_).Get());
  });
  members.AddMethod(L"SetBounds", 2, [self, arg](const TCallArgs& a, VARIANT&) {
    self(a).DoSetBounds(IntOf(arg(a, 0).Get()), IntOf(arg(a, 1).Get()));
  });
  // The cell members run for every cell of a table filled or read by name: their arguments
  // are read in place. A missing one is left to GetArg, which raises.
  auto int_arg = [arg](const TCallArgs& a, int i) {
    const VARIANT* value = ArgInPlace(a, i);
    return value ? IntOf(*value) : IntOf(arg(a, i).Get());
  };
  members.AddMethod(L"GetValue", 2, [self, int_arg](const TCallArgs& a, VARIANT& result) {
    result = self(a).DoGetValue(int_arg(a, 0), int_arg(a, 1)).Release();
  });
  members.AddMethod(L"SetValue", 3, [self, arg, int_arg](const TCallArgs& a, VARIANT&) {
    const LONG row = int_arg(a, 0), column = int_arg(a, 1);
    // The value is handed over in place, so WriteCell's copy is the only one made per cell.
    const VARIANT* value = ArgInPlace(a, 2);
    if (value) {
      self(a).DoSetValue(row, column, *value);
    } else {
      self(a).DoSetValue(row, column, arg(a, 2).Get());
    }
  });
  members.AddMethod(L"Empty", 0, [self](const TCallArgs& a, VARIANT& result) {
    result = win::ScopedVariant::FromInt(self(a).Empty() ? 1 : 0).Release();
  });
  members.AddMethod(L"__PSA", 0, [self](const TCallArgs& a, VARIANT& result) {
    const win::ScopedVariant& content = self(a).content_;
    SAFEARRAY* array = content.Type() & VT_ARRAY ? content.Get().parray : nullptr;
    // The array's address is returned as a 32-bit integer, the form __SetPSA reads back.
    result = win::ScopedVariant::FromInt(static_cast<LONG>(reinterpret_cast<intptr_t>(array)))
                 .Release();
  });
  // Takes a row and any number of values: SetRowValues(2, a, b, c) writes a, b, c into columns 0-2
  // of row 2; each write is bounds-checked, so values before an out-of-range one stay written.
  members.AddMethod(L"SetRowValues", 0, [self, arg](const TCallArgs& a, VARIANT&) {
    LONG row = IntOf(arg(a, 0).Get());
    for (int k = 1; k < ArgCount(a.Params); ++k) self(a).DoSetValue(row, k - 1, arg(a, k).Get());
  });
  members.AddMethod(L"__SetPSA", 1, [self, arg](const TCallArgs& a, VARIANT&) {
    // Turns the integer produced by __PSA back into an address and adopts it as an array of
    // variants.
    self(a).Adopt(reinterpret_cast<SAFEARRAY*>(static_cast<intptr_t>(IntOf(arg(a, 0).Get()))),
                  VT_VARIANT);
  });
  file_method(L"LoadFromFile", TableLoadFromFile);
  file_method(L"SaveToFile", TableSaveToFile);
  file_method(L"SaveToFileAsStream", TableSaveToFileAsStream);
  file_method(L"LoadFromFileAsStream", TableLoadFromFileAsStream);
  // RowCount and ColCount give the counts as set, not the array's dimensions, which never drop
  // below 1.
  members.AddProperty(L"RowCount",
                      [self](const TCallArgs& a, VARIANT& result) {
                        result = win::ScopedVariant::FromInt(self(a).row_count_).Release();
                      },
                      THandler());
  members.AddProperty(L"ColCount",
                      [self](const TCallArgs& a, VARIANT& result) {
                        result = win::ScopedVariant::FromInt(self(a).column_count_).Release();
                      },
                      THandler());
}

}  // namespace automation
