// The host boundary: named calls through the guarded call, as the host makes them, beside one
// call by dispatch identifier into the plug-in's own value table.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "framework/win/dispatch.h"
#include "framework/win/scoped_safearray.h"
#include "framework/win/scoped_variant.h"
#include "pluhost/lib/host_block.h"
#include "pluhost/lib/host_session.h"
#include "pluhost/lib/plugin_library.h"
#include "tests/support/process_resources.h"
#include "tests/support/test_paths.h"

namespace {

using pluhost::BlockPtr;
using pluhost::CallKind;

// termblank loaded as the host loads it, with one device added and chosen, and the blocks of
// the measured calls made once: the host's own work of building a block is not the plug-in's.
struct Boundary {
  std::unique_ptr<pluhost::PluginLibrary> lib;
  std::unique_ptr<pluhost::Session> session;
  BlockPtr count_read;
  BlockPtr choose_device;
  BlockPtr get_props;
  // A table of the plug-in's own (the one "ПолучитьСвойства" returned) and the identifier of
  // its "RowCount": the floor of a call that crosses the boundary.
  IDispatch* own_table = nullptr;
  DISPID row_count = DISPID_UNKNOWN;
  // The cells of that table, for the floor that builds the same table by hand.
  std::vector<win::ScopedVariant> cells;
  LONG rows = 0, columns = 0;

  Boundary() {
    OleInitialize(nullptr);
    std::wstring error;
    lib = pluhost::PluginLibrary::Load(testsupport::BesideTestProgram(L"termblank.plu"), error);
    if (!lib) {
      std::fprintf(stderr, "termblank.plu did not load\n");
      std::exit(1);
    }
    session = std::make_unique<pluhost::Session>(*lib);
    Expect(Call(L"ДобавитьУстройство",
                {pluhost::HostVariant::Text(
                    L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" "
                    L"Наименование=\"Склад 1\"/>")}),
           "ДобавитьУстройство");
    Expect(Call(L"НомерУстройства", {pluhost::HostVariant::Int(1)}, 3), "НомерУстройства");

    count_read = Block(L"КоличествоУстройств", CallKind::kRead, {});
    choose_device = Block(L"ВыбратьУстройство", CallKind::kMethod, {win::ArgInt(1)});
    get_props = Block(L"ПолучитьСвойства", CallKind::kMethod, {win::ArgInt(0)});

    Run(get_props.get(), "ПолучитьСвойства");
    const VARIANT* table = pluhost::ValueAt(get_props.get(), 3);
    if (!table || table->vt != VT_DISPATCH || !table->pdispVal) {
      std::fprintf(stderr, "ПолучитьСвойства returned no table\n");
      std::exit(1);
    }
    own_table = table->pdispVal;
    own_table->AddRef();
    LPOLESTR name = const_cast<LPOLESTR>(L"RowCount");
    own_table->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &row_count);
    rows = IntProperty(L"RowCount");
    columns = IntProperty(L"ColCount");
    for (LONG r = 0; r < rows; ++r) {
      for (LONG c = 0; c < columns; ++c) cells.push_back(Cell(r, c));
    }
  }

  pluhost::CallOutcome Call(const wchar_t* name, std::vector<pluhost::HostVariant> args,
                            int32_t kind = 1) {
    pluhost::CallRequest request;
    request.name = name;
    request.kind = kind;
    request.args = std::move(args);
    return session->Call(request);
  }

  static void Expect(const pluhost::CallOutcome& outcome, const char* what) {
    if (!outcome.failed) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
  }

  static BlockPtr Block(const wchar_t* name, CallKind kind, std::vector<VARIANT> args) {
    BlockPtr block(pluhost::NewCallBlock(name, kind));
    for (const VARIANT& arg : args) pluhost::AddValue(block.get(), arg);
    return block;
  }

  void Run(pluhost::HostBlock* block, const char* what) const {
    if (!lib->RunGuarded(block) || block->Error) {
      std::fprintf(stderr, "%s failed in the measured loop\n", what);
      std::exit(1);
    }
  }

  LONG IntProperty(const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    own_table->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none = {};
    win::ScopedVariant value;
    own_table->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Put(),
                      nullptr, nullptr);
    return value.Get().lVal;
  }

  win::ScopedVariant Cell(LONG row, LONG column) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"GetValue")};
    DISPID id = DISPID_UNKNOWN;
    own_table->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    VARIANT args[2] = {win::ArgInt(column), win::ArgInt(row)};
    DISPPARAMS params = {args, nullptr, 2, 0};
    win::ScopedVariant value;
    own_table->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, value.Put(),
                      nullptr, nullptr);
    return value;
  }

  // The floor of a call: one Invoke by identifier, no name to find.
  void ReadRowCount() const {
    DISPPARAMS none = {};
    VARIANT value;
    VariantInit(&value);
    own_table->Invoke(row_count, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                      nullptr, nullptr);
  }

  // The table "ПолучитьСвойства" gives, built by hand: an array of the same shape holding
  // copies of the same values, then freed, as the block frees the previous result.
  void BuildTable() const {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 0}, {static_cast<ULONG>(columns), 0}};
    win::ScopedSafearray array = win::ScopedSafearray::CreateVariants(2, bounds);
    size_t i = 0;
    for (LONG r = 0; r < rows; ++r) {
      for (LONG c = 0; c < columns; ++c) {
        LONG at[2] = {r, c};
        SafeArrayPutElement(array.Get(), at, const_cast<VARIANT*>(&cells[i++].Get()));
      }
    }
  }
};

Boundary& Session() {
  static Boundary boundary;
  return boundary;
}

// Nanoseconds per call, the calls made in batches: reading the clock after every single call
// would cost more than the floor itself.
double Nanoseconds(const std::function<void()>& work, int batch = 100) {
  return bench::PerCall([&] {
           for (int i = 0; i < batch; ++i) work();
         }) *
         1e9 / batch;
}

double RowCountFloor() {
  Boundary& b = Session();
  return Nanoseconds([&b] { b.ReadRowCount(); });
}

const bool registered_read = bench::Register(
    {"property read КоличествоУстройств", "ns",
     [] {
       Boundary& b = Session();
       return Nanoseconds([&b] { b.Run(b.count_read.get(), "КоличествоУстройств"); });
     },
     &RowCountFloor, 7});

const bool registered_choose = bench::Register(
    {"ВыбратьУстройство(1)", "ns",
     [] {
       Boundary& b = Session();
       return Nanoseconds([&b] { b.Run(b.choose_device.get(), "ВыбратьУстройство"); });
     },
     &RowCountFloor, 7});

const bool registered_props = bench::Register(
    {"ПолучитьСвойства (5 x 7 table)", "ns",
     [] {
       Boundary& b = Session();
       return Nanoseconds([&b] { b.Run(b.get_props.get(), "ПолучитьСвойства"); }, 10);
     },
     [] {
       Boundary& b = Session();
       return Nanoseconds(
           [&b] {
             b.ReadRowCount();
             b.BuildTable();
           },
           10);
     },
     7});

// Private bytes after the first 1,000 property reads and after 100,000: the lookup keeps no
// per-call state, so the two must be the same.
const bool registered_memory = bench::RegisterReport("property read memory", [] {
  Boundary& b = Session();
  for (int i = 0; i < 1000; ++i) b.Run(b.count_read.get(), "КоличествоУстройств");
  const size_t after_first = testsupport::PrivateBytes();
  for (int i = 0; i < 99000; ++i) b.Run(b.count_read.get(), "КоличествоУстройств");
  const size_t after_all = testsupport::PrivateBytes();
  std::printf(
      "property read memory: private bytes %zu after 1,000 reads, %zu after 100,000 (%+lld)\n",
      after_first, after_all,
      static_cast<long long>(after_all) - static_cast<long long>(after_first));
  std::fflush(stdout);
});

}  // namespace
