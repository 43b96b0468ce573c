// The Casio DT-930 device: switching, the connection mode, the link and every exchange.
#include "plugins/termdt930/manager_casio_dt900.h"

#include <array>
#include <utility>

#include "framework/automation/value_table_ref.h"
#include "framework/config/utilities.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "plugins/termdt930/record_pump.h"
#include "plugins/termdt930/settings_dialog.h"
#include "plugins/termdt930/terminal_exchange.h"
#include "plugins/termdt930/terminal_library.h"

namespace termdt930 {
namespace {

// The device whose parameters set the library's connection mode last. Several Casio devices
// share the one library, so one device's switching on changes the mode under the others; an
// exchange sets its own device's mode again when another device set it since.
const TManagerCasio_DT900* port_configured_for = nullptr;

bool IsNtFamily() { return (GetVersion() & 0x80000000u) == 0; }

const TerminalLibrary& Library() { return BoundTerminalLibrary(); }

// The caller's text buffers: the library writes at most 254 characters and the zero; the last
// byte is zeroed again in case it does not.
using TextBuffer = std::array<char, kTerminalBufferSize>;
const char* Terminated(TextBuffer& buffer) {
  buffer.back() = '\0';
  return buffer.data();
}

double Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  double moment = 0;
  SystemTimeToVariantTime(&local, &moment);
  return moment;
}

}  // namespace

TManagerCasio_DT900::TManagerCasio_DT900(devices::TDevicesList& list) : TDeviceItem(list) {
  CheckPortAvailability = false;
}

TManagerCasio_DT900::~TManagerCasio_DT900() {
  if (port_configured_for == this) port_configured_for = nullptr;
}

void TManagerCasio_DT900::SetState(int32_t state) {
  // Switching reconfigures or frees the library that a running exchange is using.
  if (TerminalExchange::Running()) {
    SetLastError(kTerminalBusy);
    return;
  }
  SetSwitchedOn(false);
  SetLastError(0);
  if (state == 1 && Open()) {
    SetSwitchedOn(true);
  } else {
    Close();
  }
}

bool TManagerCasio_DT900::Open() {
  // Switching on again takes a fresh share: the library is bound afresh unless another device
  // still uses it.
  library_.Reset();
  TerminalLibraryUse use;
  if (!use.Acquire()) {
    SetLastError(kCasioNoLibrary);
    return false;
  }
  // A parameter that is no number raises here, and the local share goes with it.
  ConfigurePort();
  library_ = std::move(use);
  SetLastError(0);
  return true;
}

bool TManagerCasio_DT900::Close() {
  if (!SwitchedOn) library_.Reset();
  if (port_configured_for == this) port_configured_for = nullptr;
  return true;
}

int32_t TManagerCasio_DT900::ShowSettings() {
  TfmCasioDT930Settings dialog(*this);
  return dialog.ShowModal() == forms::kModalOk ? 0 : -1;
}

void TManagerCasio_DT900::ErrorText(int32_t code, std::wstring& text) {
  if (code == kCasioFileException) {
    text = LastExceptionText;
  } else {
    // The driver's own table, also for a device that has left its list.
    text = CasioErrorText(code);
  }
}

int32_t TManagerCasio_DT900::ConfigurePort() {
  const TerminalLibrary& library = Library();
  library.SetSafeMode(1);
  if (GetInteger(L"СпособСвязи") == 1 || !IsNtFamily()) {
    library.SetPortMode(1);
    library.SetPortNum(1, GetInteger(L"НомерПорта"));
  } else {
    library.SetPortMode(0);
    library.SetPortNum(0, 0);
  }
  port_configured_for = this;
  return kCasioOk;
}

int32_t TManagerCasio_DT900::ConnectTerminal() {
  if (Connected) return kCasioOk;
  // Only a device that is on (or a caller holding its own share) reaches the link.
  if (!IsTerminalLibraryLoaded()) return kCasioNoLibrary;
  if (port_configured_for != this) ConfigurePort();
  if (Library().Connect() == 0) {
    DisconnectTerminal();
    Connected = false;
    return kCasioNoLink;
  }
  int32_t connected = 0;
  for (int i = 0; i < kConnectWaits && connected == 0; ++i) {
    connected = Library().WaitConnect(kConnectWaitMs);
    config::ProcessAllMessages();
  }
  if (connected != 0) {
    Connected = true;
    return kCasioOk;
  }
  DisconnectTerminal();
  Connected = false;
  return kCasioLinkTimeout;
}

int32_t TManagerCasio_DT900::DisconnectTerminal() {
  const int32_t result = Library().Disconnect();
  Connected = false;
  return result != 0 ? kCasioOk : kCasioExchangeFailed;
}

int32_t TManagerCasio_DT900::Exchange(const std::function<int32_t()>& transfer) {
  int32_t code = CheckSwitchedOn();
  if (code != kCasioOk) return code;
  TerminalExchange exchange(*this);
  if (!exchange.Claimed()) return kTerminalBusy;
  code = ConnectTerminal();
  if (code != kCasioOk) return code;
  // The link is closed however the transfer ends; the disconnection's own result is ignored.
  struct Disconnection {
    TManagerCasio_DT900& device;
    ~Disconnection() { device.DisconnectTerminal(); }
  } disconnection{*this};
  return transfer();
}

int32_t TManagerCasio_DT900::UploadGoods(const VARIANT& goods, bool clear_first) {
  return Exchange([&]() -> int32_t {
    const TerminalLibrary& library = Library();
    if (clear_first && library.DT900_ClearGoods() == 0) return kCasioExchangeFailed;
    if (library.DT900_OpenGoods() == 0) return kCasioExchangeFailed;
    automation::ValueTableRef table = automation::ValueTableRef::FromVariant(goods);
    const LONG rows = table.Bounds().rows;
    RecordPump pump;
    for (LONG row = 0; row < rows; ++row) {
      std::array<win::ScopedVariant, kGoodsCells> cells;
      for (int column = 0; column < kGoodsCells; ++column) cells[column] = table.Get(row, column);
      // Cells 0, 3 and 5 are converted (a bad one stops the upload) but not sent.
      const GoodsRow converted = ConvertGoodsRow(row, cells);
      const std::string code = win::WideToAnsi(converted.Code);
      const std::string name = win::WideToAnsi(converted.Name);
      const std::string price = PriceText(converted.Price);
      // The catalogue is left open: the terminal keeps the one it had.
      if (library.DT900_NewGoodsRecord(code.c_str(), price.c_str(), name.c_str()) == 0)
        return kCasioExchangeFailed;
      pump.AfterRecord();
    }
    if (library.DT900_CloseGoods() == 0) return kCasioExchangeFailed;
    return kCasioOk;
  });
}

int32_t TManagerCasio_DT900::ReadDocuments(std::vector<TOrderRecord>& records,
                                           bool clear_after_read) {
  return Exchange([&]() -> int32_t {
    std::vector<std::string> read_whole;
    int32_t code = CollectDocuments(records, read_whole);
    if (code == kCasioOk && records.empty()) code = kCasioNoRecords;
    if (code == kCasioOk && clear_after_read) ClearDocuments(read_whole);
    return code;
  });
}

int32_t TManagerCasio_DT900::ReadDocumentsTable(
    win::ScopedVariant& table, bool clear_after_read,
    const std::function<void(const VARIANT& table)>& deliver) {
  table.Reset();
  return Exchange([&]() -> int32_t {
    std::vector<TOrderRecord> records;
    std::vector<std::string> read_whole;
    int32_t code = CollectDocuments(records, read_whole);
    if (code == kCasioOk && records.empty()) code = kCasioNoRecords;
    if (code != kCasioOk) return code;
    // Built while the link is still open: the documents are cleared only once the table holds
    // every record and has been delivered.
    win::ScopedVariant result;
    NewResultTable(static_cast<int32_t>(records.size()), 6, result.Put());
    automation::ValueTableRef cells = automation::ValueTableRef::FromVariant(result.Get());
    const win::ScopedVariant empty_text = win::ScopedVariant::FromText(L"");
    const win::ScopedVariant zero = win::ScopedVariant::FromInt(0);
    for (size_t i = 0; i < records.size(); ++i) {
      const LONG row = static_cast<LONG>(i);
      cells.Set(row, 0, win::ScopedVariant::FromInt(row).Get());
      cells.Set(row, 1, win::ScopedVariant::FromText(win::AnsiToWide(records[i].Code)).Get());
      cells.Set(row, 2, empty_text.Get());
      cells.Set(row, 3, empty_text.Get());
      cells.Set(row, 4, win::ScopedVariant::FromDouble(records[i].Quantity).Get());
      cells.Set(row, 5, zero.Get());
    }
    if (deliver) deliver(result.Get());
    if (clear_after_read) ClearDocuments(read_whole);
    table = std::move(result);
    return kCasioOk;
  });
}

int32_t TManagerCasio_DT900::ReadDocumentsToFile(const std::wstring& file_name) {
  // The file exists, empty, from here on, whatever happens; one that cannot be created raises
  // before the terminal is contacted.
  win::WriteWholeFile(file_name, "", 0);
  std::vector<TOrderRecord> records;
  int32_t code = ReadDocuments(records, false);
  if (code != kCasioOk) return code;
  const std::string text = DocumentsFileText(Now(), records);
  std::wstring failure;
  if (!win::TryWriteWholeFile(file_name, text.data(), text.size(), failure)) {
    LastExceptionText = failure;
    code = kCasioFileException;
  }
  return code;
}

int32_t TManagerCasio_DT900::CollectDocuments(std::vector<TOrderRecord>& records,
                                              std::vector<std::string>& read_whole) {
  TextBuffer name{};
  int32_t position = 0;
  int32_t count = 0;
  int16_t ok = Library().DT900_FindFirstOrder(name.data(), &position, &count);
  if (ok == 0) return kCasioNoDocuments;
  // A document that fails to open or to read ends the walk; what was read stays.
  while (ok != 0) {
    const std::string document = Terminated(name);
    ok = ReadOneDocument(document, records);
    if (ok == 0) break;
    read_whole.push_back(document);
    ok = Library().DT900_FindNextOrder(name.data(), &position, &count);
  }
  return kCasioOk;
}

int16_t TManagerCasio_DT900::ReadOneDocument(const std::string& name,
                                             std::vector<TOrderRecord>& records) {
  if (Library().DT900_OpenOrder(name.c_str()) == 0) return 0;
  struct Closing {
    ~Closing() { Library().DT900_CloseOrder(); }
  } closing;
  int32_t count = 0;
  int16_t ok = Library().DT900_GetOrderCount(&count);
  if (ok == 0) return ok;
  RecordPump pump;
  for (int32_t i = 0; i < count; ++i) {
    TextBuffer code{}, price{}, quantity{};
    ok = Library().DT900_ReadOrderRecord(i, code.data(), price.data(), quantity.data());
    if (ok == 0) break;
    records.push_back(
        ConvertOrderRecord(name, i, Terminated(code), Terminated(price), Terminated(quantity)));
    pump.AfterRecord();
  }
  return ok;
}

void TManagerCasio_DT900::ClearDocuments(const std::vector<std::string>& names) {
  for (const std::string& name : names) Library().DT900_ClearOrder(name.c_str());
}

}  // namespace termdt930
