// The Casio driver's exchange figures against the simulated terminal (termdt930.plu with the
// simulated Hrp.dll beside it): a goods upload of 100,000 rows through "ЗаписатьДанные" beside
// reading the same 600,000 cells by dispatch identifier from the host's table, and
// "ПрочитатьДанные" of 100,000 document records beside writing the same cells by dispatch
// identifier into a host table.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_dispatch.h"
#include "bench/figure.h"
#include "framework/win/dispatch.h"
#include "pluhost/lib/host_session.h"
#include "pluhost/lib/host_value_table.h"
#include "pluhost/lib/plugin_library.h"
#include "simulator/state/terminal_store.h"
#include "tests/support/test_paths.h"

namespace {

using pluhost::HostVariant;

// 100,000 rows of 6 columns give 600,000 cells in each floor.
constexpr int32_t kRows = 100000;
constexpr int32_t kColumns = 6;

using bench::IdOf;
using win::ArgInt;

// termdt930.plu loaded once, with one device switched on, talking to a simulated terminal
// whose state lives in its own temporary folder.
class Terminal {
 public:
  // Built on first use and destroyed at exit, so every figure shares one library, session and
  // device.
  static Terminal& Get() {
    static Terminal terminal;
    return terminal;
  }
  hrpsim::TerminalStore Store() const { return hrpsim::TerminalStore(folder_); }
  pluhost::CallOutcome Call(const std::wstring& name, std::vector<HostVariant> args) {
    pluhost::CallRequest request;
    request.name = name;
    request.args = std::move(args);
    return session_->Call(request);
  }
  // False when the plug-in failed to load; the figures then return 0.
  bool Ready() const { return session_ != nullptr; }

 private:
  Terminal() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"hrpsim-bench-" + std::to_wstring(GetCurrentProcessId());
    // The state variable is set before the plug-in loads, and Store() opens the same folder, so
    // the store the bench resets and fills is the one the variable names.
    SetEnvironmentVariableW(hrpsim::kStateVariable, folder_.c_str());
    // Reset before the load, so the terminal starts empty.
    Store().Reset();
    std::wstring error;
    lib_ = pluhost::PluginLibrary::Load(testsupport::BesideTestProgram(L"termdt930.plu"), error);
    if (!lib_) {
      std::printf("termdt930.plu did not load: %ls\n", error.c_str());
      return;
    }
    session_ = std::make_unique<pluhost::Session>(*lib_);
    const std::wstring device =
        L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" "
        L"Наименование=\"Склад\"/>";
    Call(L"ДобавитьУстройство", {HostVariant::Text(device)});
    pluhost::CallRequest choose;
    choose.name = L"НомерУстройства";
    choose.kind = 3;
    choose.args = {HostVariant::Int(1)};
    // Device 1 is chosen with a call of kind 3 before it is switched on; the outcome of that call
    // is not looked at.
    session_->Call(choose);
    pluhost::CallOutcome on = Call(L"Включить", {HostVariant::Int(1)});
    if (on.failed) std::printf("Включить failed: %ls\n", on.description.c_str());
  }
  ~Terminal() {
    // The session was built over *lib_, so it goes first; the library is released only after it.
    session_.reset();
    lib_.reset();
    Store().Reset();
    // RemoveDirectoryW removes only empty folders, so the documents folder goes before its parent.
    RemoveDirectoryW((folder_ + L"\\documents").c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  std::wstring folder_;
  std::unique_ptr<pluhost::PluginLibrary> lib_;
  std::unique_ptr<pluhost::Session> session_;
};

// ---- Goods upload --------------------------------------------------------------------

// The host's goods table: kind, code, name, text, price, flag.
IDispatch* GoodsTable() {
  // Built once and never released, so every upload and floor reads the same rows; for example, row
  // 7 is 1, "4600000000007", "Товар 7", "доп", 7.5 and 0.
  static IDispatch* table = [] {
    pluhost::TableCells cells(kRows);
    for (int32_t r = 0; r < kRows; ++r) {
      cells[r] = {HostVariant::Int(1),
                  HostVariant::Text(std::to_wstring(4600000000000LL + r)),
                  HostVariant::Text(L"Товар " + std::to_wstring(r)),
                  HostVariant::Text(L"доп"),
                  HostVariant::Double((r % 1000) + 0.5),
                  HostVariant::Int(0)};
    }
    return pluhost::MakeHostTable(cells);
  }();
  return table;
}

double UploadOurs() {
  Terminal& terminal = Terminal::Get();
  if (!terminal.Ready()) return 0;
  // Each run starts from an empty terminal, so every upload writes the same amount.
  terminal.Store().Reset();
  // An added reference for the cell that wraps the shared table below, apart from the static's
  // own.
  GoodsTable()->AddRef();
  HostVariant argument =
      HostVariant::Object(pluhost::MakeHostTable({{HostVariant::Object(GoodsTable())}}));
  const double start = bench::Now();
  // Only the call is timed; building the argument and resetting the store happen before it.
  pluhost::CallOutcome outcome = terminal.Call(L"ЗаписатьДанные", {argument});
  const double elapsed = bench::Now() - start;
  if (outcome.failed) std::printf("ЗаписатьДанные failed: %ls\n", outcome.description.c_str());
  return elapsed * 1e3;
}

double UploadFloor() {
  IDispatch* table = GoodsTable();
  const DISPID get_value = IdOf(table, L"GetValue");
  VARIANT args[2];  // column, row
  DISPPARAMS params = {args, nullptr, 2, 0};
  VARIANT cell;
  VariantInit(&cell);
  const double start = bench::Now();
  for (LONG r = 0; r < kRows; ++r) {
    for (LONG c = 0; c < kColumns; ++c) {
      // In the reversed record, args[1] (the row) is the first argument and args[0] (the column)
      // the second.
      args[0] = ArgInt(c);
      args[1] = ArgInt(r);
      table->Invoke(get_value, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &cell,
                    nullptr, nullptr);
      // Clearing each result frees the returned string before the next call reuses cell.
      VariantClear(&cell);
    }
  }
  // Milliseconds for all 600,000 reads, set against the whole upload in UploadOurs.
  return (bench::Now() - start) * 1e3;
}

// ---- Documents -----------------------------------------------------------------------

std::vector<hrpsim::OrderRecord> DocumentRecords() {
  std::vector<hrpsim::OrderRecord> records;
  records.reserve(kRows);
  for (int32_t r = 0; r < kRows; ++r)
    records.push_back({std::to_string(4600000000000LL + r), std::to_string(r % 1000) + ".50",
                       std::to_string(r % 7 + 1)});
  return records;
}

double ReadOurs() {
  Terminal& terminal = Terminal::Get();
  if (!terminal.Ready()) return 0;
  // The document is written on the first run only; later runs read the same stored document.
  static bool written = false;
  if (!written) {
    terminal.Store().Reset();
    terminal.Store().WriteDocument("bench", DocumentRecords());
    written = true;
  }
  HostVariant argument = HostVariant::Object(pluhost::MakeHostTable({{HostVariant::Int(0)}}));
  const double start = bench::Now();
  pluhost::CallOutcome outcome = terminal.Call(L"ПрочитатьДанные", {argument});
  const double elapsed = bench::Now() - start;
  if (outcome.failed) std::printf("ПрочитатьДанные failed: %ls\n", outcome.description.c_str());
  return elapsed * 1e3;
}

// The cells the driver makes of each record: number, code, two empty texts, quantity, 0.
double ReadFloor() {
  IDispatch* table = pluhost::NewHostValueTable();
  VARIANT rows = ArgInt(kRows), columns = ArgInt(kColumns);
  // The bounds are set by name before timing, so the table already has 100,000 by 6 cells.
  pluhost::CallByName(table, L"SetBounds", {rows, columns}, nullptr);
  const std::vector<hrpsim::OrderRecord> records = DocumentRecords();
  const DISPID set_value = IdOf(table, L"SetValue");
  VARIANT args[3];  // value, column, row
  DISPPARAMS params = {args, nullptr, 3, 0};
  // The clock covers the empty string, the conversions and all 600,000 SetValue calls.
  const double start = bench::Now();
  VARIANT empty_text;
  VariantInit(&empty_text);
  empty_text.vt = VT_BSTR;
  empty_text.bstrVal = SysAllocString(L"");
  for (LONG r = 0; r < kRows; ++r) {
    const std::string& code = records[r].code;
    VARIANT cells[kColumns];
    for (VARIANT& cell : cells) VariantInit(&cell);
    cells[0] = ArgInt(r);
    cells[1].vt = VT_BSTR;
    // A string of code.size() units is filled by MultiByteToWideChar. The codes are digits, one
    // byte to one unit, so 13 bytes fill all 13 units.
    cells[1].bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(code.size()));
    MultiByteToWideChar(CP_ACP, 0, code.data(), static_cast<int>(code.size()), cells[1].bstrVal,
                        static_cast<int>(code.size()));
    // Both empty-text cells lend the one shared string, which is freed once after the loop.
    cells[2] = empty_text;
    cells[3] = empty_text;
    cells[4].vt = VT_R8;
    // For example, quantity "3" becomes 3.0.
    cells[4].dblVal = std::atof(records[r].quantity.c_str());
    cells[5] = ArgInt(0);
    for (LONG c = 0; c < kColumns; ++c) {
      args[0] = cells[c];
      args[1] = ArgInt(c);
      args[2] = ArgInt(r);
      table->Invoke(set_value, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                    nullptr, nullptr);
    }
    // Only the code string belongs to the row; the other cells are numbers or the shared empty
    // text.
    VariantClear(&cells[1]);
  }
  const double elapsed = bench::Now() - start;
  VariantClear(&empty_text);
  table->Release();
  return elapsed * 1e3;
}

// Registered at start-up; the second registration runs only if the first returns true.
const bool registered = bench::Register({"terminal goods upload ЗаписатьДанные (100,000 rows)",
                                         "ms", UploadOurs, UploadFloor, 3}) &&
                        bench::Register({"terminal document read ПрочитатьДанные (100,000 records)",
                                         "ms", ReadOurs, ReadFloor, 3});

}  // namespace
