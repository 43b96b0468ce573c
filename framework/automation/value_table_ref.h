// A typed reference to any value table, the module's or the host's: the four members every
// table answers by name (bounds, set bounds, get and set a cell), in one place.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "framework/automation/safe_array_interface.h"
#include "framework/win/com_ptr.h"
#include "framework/win/dispatch.h"
#include "framework/win/scoped_variant.h"

namespace automation {

struct TableSize {
  LONG rows = 0;
  LONG columns = 0;
};

// Holds a reference to the table's dispatch object; each call is a late-bound call whose
// failure raises the dispatch helper's coded error (20000 naming the member). A value table
// of the module's own kind is called through its interface slots instead, with the same
// operations behind them and the same error: filling a table cell by cell then costs a call,
// not a name looked up and a dispatch record unpacked for each cell.
//   ValueTableRef table = ValueTableRef::FromVariant(value);
//   auto [rows, columns] = table.Bounds();
//   table.Set(row, column, table.Get(row, column).Get());
class ValueTableRef {
 public:
  ValueTableRef() = default;
  explicit ValueTableRef(win::DispatchObject table);
  // The table in a VT_DISPATCH (or VT_UNKNOWN answering IDispatch) value, by reference or
  // not; throws when the value holds no object.
  static ValueTableRef FromVariant(const VARIANT& value);
  // The table behind an object of the module's own (adds a reference).
  static ValueTableRef FromDispatch(IDispatch* object);

  // "GetBounds" answers through two arguments passed by reference. They are passed as
  // variants, so a table may write any number type; the counts are read as integers under
  // the module's formats, and a count that is no number raises 20000.
  TableSize Bounds();
  void SetBounds(LONG rows, LONG columns);
  // The counts as the caller holds them (any number type), converted by the table itself.
  void SetBounds(const VARIANT& rows, const VARIANT& columns);
  win::ScopedVariant Get(LONG row, LONG column);
  void Set(LONG row, LONG column, const VARIANT& value);

  IDispatch* Dispatch() const { return table_.Get(); }
  explicit operator bool() const { return static_cast<bool>(table_); }

 private:
  // Raises what the late-bound call would have raised for a failing slot.
  void Check(HRESULT hr, const wchar_t* member) const;

  win::DispatchObject table_;
  // The same object when it is a value table of the module's kind; empty otherwise.
  win::ComPtr<ISafeArray> own_;
  // The identifiers of a foreign table's cell members, looked up at their first call: a
  // table is read or written cell by cell.
  DISPID get_value_id_ = DISPID_UNKNOWN;
  DISPID set_value_id_ = DISPID_UNKNOWN;
};

}  // namespace automation
