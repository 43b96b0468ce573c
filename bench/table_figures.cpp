// The value table's figures: filling a 100,000 x 6 table cell by cell through "SetValue" by
// dispatch identifier, and saving and loading it through the storage file, each beside the
// cheapest way the platform does the same work (its own array calls, zlib and the file).
#include <windows.h>
#include <oleauto.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bare_dispatch.h"
#include "bench/figure.h"
#include "framework/automation/memory_stream.h"
#include "framework/automation/value_encoding.h"
#include "framework/automation/value_table.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_safearray.h"
#include "framework/win/whole_file.h"

namespace {

// The figures use a 100,000 by 6 table, so each per-cell figure divides by 600,000.
constexpr LONG kRows = 100000;
constexpr LONG kColumns = 6;

// A goods row as a shop's table holds it: a number, three texts (with Cyrillic), a price and a
// flag. Made once and shared by every figure; the texts are never freed.
const std::vector<VARIANT>& Cells() {
  // Built once on first use; for example, row 1234 holds 1234, "4600000001234", "Товар 1234",
  // "доп", 234.5 and 0.
  static const std::vector<VARIANT> cells = [] {
    std::vector<VARIANT> out(static_cast<size_t>(kRows) * kColumns);
    for (LONG r = 0; r < kRows; ++r) {
      // Cells are stored row after row, so cell (r, c) sits at r * 6 + c, which is where Cell
      // reads it.
      VARIANT* row = &out[static_cast<size_t>(r) * kColumns];
      const std::wstring texts[3] = {std::to_wstring(4600000000000LL + r),
                                     L"Товар " + std::to_wstring(r), L"доп"};
      row[0].vt = VT_I4;
      row[0].lVal = r;
      for (int k = 0; k < 3; ++k) {
        row[1 + k].vt = VT_BSTR;
        row[1 + k].bstrVal = SysAllocString(texts[k].c_str());
      }
      row[4].vt = VT_R8;
      row[4].dblVal = (r % 1000) + 0.5;
      row[5].vt = VT_I4;
      row[5].lVal = r % 2;
    }
    return out;
  }();
  return cells;
}

const VARIANT& Cell(LONG row, LONG column) {
  return Cells()[static_cast<size_t>(row) * kColumns + column];
}

using bench::IdOf;
using win::ArgInt;

// One call by identifier; arguments in natural order, borrowed.
HRESULT InvokeId(IDispatch* object, DISPID id, std::vector<VARIANT> args) {
  // DISPPARAMS lists arguments last first, so the reversed copy puts the first argument at the
  // end. An empty list passes a null array with a count of zero.
  DISPPARAMS params = {nullptr, nullptr, static_cast<UINT>(args.size()), 0};
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                              nullptr, nullptr);
  // The result is cleared so that a returned string or object is freed; only the HRESULT goes
  // back.
  VariantClear(&result);
  return hr;
}

win::ComPtr<automation::ISafeArray> NewTable(LONG rows, LONG columns) {
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  table->SetBounds(rows, columns);
  return table;
}

win::ScopedSafearray NewArray() {
  // Each bound is {count, lower bound}: 100,000 rows and 6 columns, both starting at 0.
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(kRows), 0}, {static_cast<ULONG>(kColumns), 0}};
  return win::ScopedSafearray::CreateVariants(2, bounds);
}

// ---- SetValue ------------------------------------------------------------------------

double SetValueOurs() {
  win::ComPtr<automation::ISafeArray> table = NewTable(kRows, kColumns);
  const DISPID set_value = IdOf(table.Get(), L"SetValue");
  VARIANT args[3];  // value, column, row: the dispatch record's order
  DISPPARAMS params = {args, nullptr, 3, 0};
  const double start = bench::Now();
  for (LONG r = 0; r < kRows; ++r) {
    for (LONG c = 0; c < kColumns; ++c) {
      // This is a bitwise copy: the shared cell's string is lent, not handed over, and it is not
      // freed here.
      args[0] = Cell(r, c);
      args[1] = ArgInt(c);
      args[2] = ArgInt(r);
      // Each call's HRESULT is ignored. The identifier was resolved before the clock started, so
      // the figure is the cost of Invoke alone.
      table->Invoke(set_value, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                    nullptr, nullptr);
    }
  }
  // Seconds become nanoseconds per cell: for example, 0.3 s over 600,000 cells is 500 ns.
  return (bench::Now() - start) * 1e9 / (kRows * kColumns);
}

double SetValueFloor() {
  win::ScopedSafearray array = NewArray();
  const double start = bench::Now();
  for (LONG r = 0; r < kRows; ++r) {
    for (LONG c = 0; c < kColumns; ++c) {
      LONG at[2] = {r, c};
      // SafeArrayPutElement copies the variant, string included, into the array's element.
      SafeArrayPutElement(array.Get(), at, const_cast<VARIANT*>(&Cell(r, c)));
    }
  }
  return (bench::Now() - start) * 1e9 / (kRows * kColumns);
}

// ---- The storage file ----------------------------------------------------------------

std::wstring TempName(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps two bench runs from sharing a file.
  return std::wstring(temp) + L"bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

// The full table, filled once for the file figures.
automation::ISafeArray* FullTable() {
  // Filled once through the native SetValue, not dispatch, for the save and load figures. The
  // static keeps its reference for the life of the process.
  static win::ComPtr<automation::ISafeArray> table = [] {
    win::ComPtr<automation::ISafeArray> t = NewTable(kRows, kColumns);
    for (LONG r = 0; r < kRows; ++r)
      for (LONG c = 0; c < kColumns; ++c) t->SetValue(r, c, Cell(r, c));
    return t;
  }();
  return table.Get();
}

// The payload bytes of the full table as the storage file packs them.
const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> payload = [] {
    SAFEARRAY* array = nullptr;
    // The variant below wraps this array pointer and is never cleared, so nothing here frees the
    // array.
    FullTable()->__PSA(&array);
    VARIANT shown;
    VariantInit(&shown);
    shown.vt = VT_ARRAY | VT_VARIANT;
    shown.parray = array;
    automation::TMyMemoryStream stream;
    // These bytes are what SaveFloor compresses: the table's own encoding, made before any clock
    // starts.
    automation::WriteValue(stream, shown);
    const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
    return std::vector<uint8_t>(bytes, bytes + stream.Size());
  }();
  return payload;
}

// A saved file for the load figures, written once through the table itself.
const std::wstring& SavedFile() {
  static const std::wstring name = [] {
    std::wstring file = TempName(L"table.st");
    win::ScopedBstr bstr(file);
    VARIANT_BOOL done = VARIANT_FALSE;
    FullTable()->SaveToFile(bstr.Get(), &done);
    // Registered inside the initializer, so the file is deleted at exit only if it was made. By
    // then the static is set, and SavedFile() returns it.
    std::atexit([] { DeleteFileW(SavedFile().c_str()); });
    return file;
  }();
  return name;
}

double SaveOurs() {
  // A separate name keeps the save from overwriting the file the load figures read.
  const std::wstring file = TempName(L"saved.st");
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(file.c_str());
  const DISPID save = IdOf(FullTable(), L"SaveToFile");
  const double start = bench::Now();
  // Only the dispatch call is timed; the identifier and the name string are prepared first.
  InvokeId(FullTable(), save, {name});
  const double elapsed = bench::Now() - start;
  VariantClear(&name);
  DeleteFileW(file.c_str());
  return elapsed * 1e3;
}

double SaveFloor() {
  const std::wstring file = TempName(L"floor.st");
  const std::vector<uint8_t>& payload = Payload();
  const double start = bench::Now();
  // compressBound gives the largest packed size. compress2, at zlib's strongest level 9, then sets
  // packed to the real length, and only that many bytes reach the file.
  uLongf packed = compressBound(static_cast<uLong>(payload.size()));
  std::vector<uint8_t> out(packed);
  compress2(out.data(), &packed, payload.data(), static_cast<uLong>(payload.size()), 9);
  win::WriteWholeFile(file, out.data(), packed);
  const double elapsed = bench::Now() - start;
  DeleteFileW(file.c_str());
  return elapsed * 1e3;
}

double LoadOurs() {
  const std::wstring& file = SavedFile();
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(file.c_str());
  const DISPID load = IdOf(table.Get(), L"LoadFromFile");
  const double start = bench::Now();
  InvokeId(table.Get(), load, {name});
  const double elapsed = bench::Now() - start;
  VariantClear(&name);
  LONG rows = 0, columns = 0;
  table->GetBounds(&rows, &columns);
  // The bounds are checked after the clock stops; a mismatch only prints, and the figure is still
  // returned.
  if (rows != kRows || columns != kColumns) std::printf("LoadFromFile: wrong table\n");
  return elapsed * 1e3;
}

// The payload decoded straight into an array of variants: a type code, then the value; the
// last index runs fastest in the payload, the first in element memory.
class PayloadDecoder {
 public:
  PayloadDecoder(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Decode(win::ScopedSafearray& out) {
    // The payload must start with the array type and 2 dimensions; anything else fails before any
    // cell is made.
    if (U32() != (VT_ARRAY | VT_VARIANT) || U32() != 2) return false;
    LONG low[2] = {LONG(U32()), LONG(U32())};
    LONG high[2] = {LONG(U32()), LONG(U32())};
    // Each dimension's count is high minus low plus one: bounds 0 and 99,999 give 100,000 rows.
    const ULONG rows = high[0] - low[0] + 1, columns = high[1] - low[1] + 1;
    SAFEARRAYBOUND bounds[2] = {{rows, 0}, {columns, 0}};
    out = win::ScopedSafearray::CreateVariants(2, bounds);
    VARIANT* cells = nullptr;
    SafeArrayAccessData(out.Get(), reinterpret_cast<void**>(&cells));
    for (ULONG r = 0; r < rows; ++r) {
      for (ULONG c = 0; c < columns; ++c) {
        // Element memory runs down a column first: with 100,000 rows, cell (2, 1) is element
        // 100,002.
        VARIANT& v = cells[r + c * rows];
        v.vt = static_cast<VARTYPE>(U32());
        switch (v.vt) {
          case VT_I4:
            std::memcpy(&v.lVal, Take(4), 4);
            break;
          case VT_R8:
            std::memcpy(&v.dblVal, Take(8), 8);
            break;
          case VT_BSTR: {
            const uint32_t units = U32();
            // A text is a unit count followed by that many 16-bit units; for example, "доп" is 3
            // followed by 6 bytes.
            v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(Take(units * 2)), units);
            break;
          }
          // Other type codes take no bytes, so the cell keeps that type with no value read.
          default:
            break;
        }
      }
    }
    SafeArrayUnaccessData(out.Get());
    // True when the reading ended at or before the payload's end.
    return p_ <= end_;
  }

 private:
  const uint8_t* Take(size_t n) {
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }
  uint32_t U32() {
    uint32_t v;
    std::memcpy(&v, Take(4), 4);
    return v;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

double LoadFloor() {
  const std::wstring& file = SavedFile();
  // The file's first 31 bytes are skipped as header before uncompress, and the four bytes at
  // offset 27 give the unpacked size that sizes the buffer.
  const uint32_t header = 31;
  win::ScopedSafearray array;
  const double start = bench::Now();
  // Reading the whole file, unpacking and decoding are all timed, just as LoadOurs times the whole
  // load.
  const std::string bytes = win::ReadWholeFile(file);
  uint32_t declared = 0;
  std::memcpy(&declared, bytes.data() + 27, 4);
  std::vector<uint8_t> payload(declared);
  uLongf unpacked = declared;
  uncompress(payload.data(), &unpacked, reinterpret_cast<const Bytef*>(bytes.data() + header),
             static_cast<uLong>(bytes.size() - header));
  // The decoded array is freed when array leaves scope, after the clock has stopped.
  PayloadDecoder(payload.data(), unpacked).Decode(array);
  return (bench::Now() - start) * 1e3;
}

// Initialising this constant registers the figures at program start; && stops at the first
// registration that returns false.
const bool registered =
    bench::Register({"table SetValue by dispatch identifier (100,000 x 6)", "ns a cell",
                     SetValueOurs, SetValueFloor, 5}) &&
    bench::Register({"table LoadFromFile (100,000 x 6)", "ms", LoadOurs, LoadFloor, 5}) &&
    bench::Register({"table SaveToFile (100,000 x 6)", "ms", SaveOurs, SaveFloor, 5});

}  // namespace
