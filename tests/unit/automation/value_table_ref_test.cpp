// The typed value table reference talks the same protocol to the module's table, the host's
// table and a table that answers its counts in another number type.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "framework/automation/value_table.h"
#include "framework/automation/value_table_ref.h"
#include "framework/errors/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/dispatch.h"
#include "pluhost/lib/host_value_table.h"

namespace {

using automation::ValueTableRef;

ValueTableRef OwnTable() {
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  return ValueTableRef::FromDispatch(table.Get());
}

ValueTableRef HostTable() {
  win::ComPtr<IDispatch> table = win::ComPtr<IDispatch>::Adopt(pluhost::NewHostValueTable());
  return ValueTableRef::FromDispatch(table.Get());
}

TEST(ValueTableRef, BoundsAndCellsRoundTripOnEveryKindOfTable) {
  const struct {
    const char* name;
    std::function<ValueTableRef()> make;
  } tables[] = {{"module's table", OwnTable}, {"host's table", HostTable}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    ValueTableRef table = t.make();
    table.SetBounds(2, 3);
    const auto [rows, columns] = table.Bounds();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    win::ScopedVariant text = win::ScopedVariant::FromText(L"Молоко");
    table.Set(1, 2, text.Get());
    win::ScopedVariant cell = table.Get(1, 2);
    ASSERT_EQ(cell.Type(), VT_BSTR);
    EXPECT_STREQ(cell.Get().bstrVal, L"Молоко");
  }
}

// The code and text a call raised; {0, ""} when it returned.
std::pair<int32_t, std::wstring> Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const errors::ECodedException& e) {
    return {e.Code(), e.Message()};
  }
  return {0, L""};
}

// The module's own table is called through its interface, not by name: what fails must fail
// with the very code and text that the call by name gives, and a value passed by reference
// is stored as what it refers to.
TEST(ValueTableRef, TheModulesTableFailsAndStoresAsByName) {
  win::ComPtr<automation::ISafeArray> object = automation::CreateValueTable();
  ValueTableRef table = ValueTableRef::FromDispatch(object.Get());
  win::DispatchObject by_name(win::ComPtr<IDispatch>::AddRefOf(object.Get()));
  table.SetBounds(2, 2);
  win::ScopedVariant text = win::ScopedVariant::FromText(L"Хлеб");
  const struct {
    const char* what;
    std::function<void()> typed, named;
  } cases[] = {
      {"cell past the columns", [&] { table.Set(0, 5, text.Get()); },
       [&] {
         by_name.Call(L"SetValue", {win::ArgInt(0), win::ArgInt(5), text.Get()});
       }},
      {"negative row", [&] { table.Get(-1, 0); },
       [&] {
         by_name.Call(L"GetValue", {win::ArgInt(-1), win::ArgInt(0)});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto typed = Raised(c.typed);
    EXPECT_EQ(typed.first, 20000);
    EXPECT_EQ(typed, Raised(c.named));
  }

  LONG number = 42;
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_I4 | VT_BYREF;
  reference.plVal = &number;
  table.Set(1, 1, reference);
  number = 0;
  win::ScopedVariant cell = table.Get(1, 1);
  EXPECT_EQ(cell.Type(), VT_I4);
  EXPECT_EQ(cell.Get().lVal, 42);
}

// A table of some other host that stores its counts as it likes: as text, as a double.
class LooseCountsTable final : public IDispatch {
 public:
  LooseCountsTable(VARIANT rows, VARIANT columns) : rows_(rows), columns_(columns) {}
  ~LooseCountsTable() {
    VariantClear(&rows_);
    VariantClear(&columns_);
  }
  HRESULT __stdcall QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  ULONG __stdcall AddRef() override { return 2; }
  ULONG __stdcall Release() override { return 1; }
  HRESULT __stdcall GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT __stdcall GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT __stdcall GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override {
    if (std::wstring(names[0]) != L"GetBounds") return DISP_E_UNKNOWNNAME;
    *id = 1;
    return S_OK;
  }
  HRESULT __stdcall Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                           UINT*) override {
    // Arguments arrive last to first; both must be variants passed by reference.
    if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < 2; ++i)
      if (params->rgvarg[i].vt != (VT_VARIANT | VT_BYREF)) return DISP_E_TYPEMISMATCH;
    VariantCopy(params->rgvarg[1].pvarVal, &rows_);
    VariantCopy(params->rgvarg[0].pvarVal, &columns_);
    return S_OK;
  }

 private:
  VARIANT rows_;
  VARIANT columns_;
};

TEST(ValueTableRef, CountsOfAnyNumberTypeAreReadAsIntegers) {
  win::ScopedVariant rows = win::ScopedVariant::FromText(L"3");
  win::ScopedVariant columns = win::ScopedVariant::FromDouble(2.0);
  LooseCountsTable loose(rows.Release(), columns.Release());
  const auto [r, c] = ValueTableRef::FromDispatch(&loose).Bounds();
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 2);
}

TEST(ValueTableRef, ACountThatIsNoNumberIsRefused) {
  win::ScopedVariant rows = win::ScopedVariant::FromText(L"три");
  win::ScopedVariant columns = win::ScopedVariant::FromInt(2);
  LooseCountsTable loose(rows.Release(), columns.Release());
  try {
    ValueTableRef::FromDispatch(&loose).Bounds();
    ADD_FAILURE() << "no exception";
  } catch (const errors::ECodedException& e) {
    EXPECT_EQ(e.Code(), 20000);
    EXPECT_EQ(e.Message(), L"GetBounds: количество строк не является числом");
  }
}

}  // namespace
