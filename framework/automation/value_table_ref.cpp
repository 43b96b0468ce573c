// The value table protocol by name over the late-binding helper.
#include "framework/automation/value_table_ref.h"

#include "framework/config/formats.h"
#include "framework/services/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/hresult_error.h"

namespace automation {
namespace {

// A by-reference argument that lets the callee store a value of any type.
VARIANT VariantReference(win::ScopedVariant& place) {
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_VARIANT | VT_BYREF;
  reference.pvarVal = place.Ptr();
  return reference;
}

LONG CountOf(const win::ScopedVariant& value, const wchar_t* failure) {
  win::ScopedVariant number;
  if (!config::ChangeType(*number.Put(), value.Get(), VT_I4)) services::RaiseText(failure);
  return number.Get().lVal;
}

}  // namespace

ValueTableRef::ValueTableRef(win::DispatchObject table) : table_(std::move(table)) {
  // A host's table answers only IDispatch; the interface is known by the identifier that
  // the module's type library gives it.
  if (table_) table_.Get()->QueryInterface(kIidSafeArray, own_.PutVoid());
}

void ValueTableRef::Check(HRESULT hr, const wchar_t* member) const {
  if (SUCCEEDED(hr)) return;
  // The slot leaves the message that Invoke would have put into its exception record.
  const std::wstring text = win::TakeErrorInfoDescription();
  if (!text.empty()) win::ThrowText(std::wstring(member) + L": " + text);
  win::ThrowHresult(hr, member);
}

ValueTableRef ValueTableRef::FromVariant(const VARIANT& value) {
  return ValueTableRef(win::DispatchObject::FromVariant(value));
}

ValueTableRef ValueTableRef::FromDispatch(IDispatch* object) {
  return ValueTableRef(win::DispatchObject(win::ComPtr<IDispatch>::AddRefOf(object)));
}

TableSize ValueTableRef::Bounds() {
  if (own_) {
    TableSize size;
    Check(own_->GetBounds(&size.rows, &size.columns), L"GetBounds");
    return size;
  }
  win::ScopedVariant rows = win::ScopedVariant::FromInt(0);
  win::ScopedVariant columns = win::ScopedVariant::FromInt(0);
  table_.Call(L"GetBounds", {VariantReference(rows), VariantReference(columns)});
  TableSize size;
  size.rows = CountOf(rows, L"GetBounds: количество строк не является числом");
  size.columns = CountOf(columns, L"GetBounds: количество колонок не является числом");
  return size;
}

void ValueTableRef::SetBounds(LONG rows, LONG columns) {
  if (own_) return Check(own_->SetBounds(rows, columns), L"SetBounds");
  table_.Call(L"SetBounds", {win::ArgInt(rows), win::ArgInt(columns)});
}

void ValueTableRef::SetBounds(const VARIANT& rows, const VARIANT& columns) {
  // Counts that are integers already convert to themselves.
  if (own_ && rows.vt == VT_I4 && columns.vt == VT_I4) return SetBounds(rows.lVal, columns.lVal);
  table_.Call(L"SetBounds", {rows, columns});
}

win::ScopedVariant ValueTableRef::Get(LONG row, LONG column) {
  if (own_) {
    win::ScopedVariant value;
    Check(own_->GetValue(row, column, value.Put()), L"GetValue");
    return value;
  }
  if (get_value_id_ == DISPID_UNKNOWN) get_value_id_ = table_.IdOf(L"GetValue");
  return table_.InvokeId(get_value_id_, L"GetValue", DISPATCH_METHOD,
                         {win::ArgInt(row), win::ArgInt(column)});
}

void ValueTableRef::Set(LONG row, LONG column, const VARIANT& value) {
  // By name a value passed by reference is stored as what it refers to, whatever its type;
  // such rare values keep that path.
  if (own_ && !(value.vt & VT_BYREF)) return Check(own_->SetValue(row, column, value), L"SetValue");
  if (set_value_id_ == DISPID_UNKNOWN) set_value_id_ = table_.IdOf(L"SetValue");
  table_.InvokeId(set_value_id_, L"SetValue", DISPATCH_METHOD,
                  {win::ArgInt(row), win::ArgInt(column), value});
}

}  // namespace automation
