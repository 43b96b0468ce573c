// The 26 entry points of Hrp.dll: C calling convention, 8-bit texts in the ANSI code page,
// the caller's 255-byte buffers. Each is a boundary: it runs the simulated terminal under one
// lock, turns any failure into the 0 result, and writes the call into the exchange log.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/services/error_boundary.h"
#include "framework/services/exceptions.h"
#include "framework/win/text.h"
#include "simulator/hrp/ansi_text.h"
#include "simulator/hrp/simulated_terminal.h"
#include "simulator/state/exchange_log.h"

namespace {

// The caller's buffers hold 255 bytes: at most 254 characters and the zero.
constexpr size_t kBufferTextLength = 254;

std::mutex terminal_lock;
hrpsim::SimulatedTerminal terminal;
hrpsim::ExchangeLog exchange_log;

// What the log line says about one call; a call without a name writes no line.
struct Call {
  const char* name;
  std::string arguments;
  bool has_result = true;
  bool per_record = false;
  std::string out;  // the values written into the caller's buffers
  std::string why;  // the reason of a 0 result
};

// Built in place: an upload makes one line per record.
void AppendLogLine(std::string& line, const Call& call, int32_t result) {
  hrpsim::AppendLogTimestamp(line);
  line += ' ';
  line += call.name;
  line += '(';
  line += call.arguments;
  line += ')';
  if (call.has_result) {
    line += " = ";
    line += std::to_string(result);
  }
  if (!call.out.empty()) {
    line += " -> ";
    line += call.out;
  }
  if (!call.why.empty()) {
    line += " -- ";
    line += call.why;
  }
}

// The one catch site of the library: a failure of the terminal is the 0 result with its reason
// in the log; a log that cannot be written (folder gone, disk full) never fails the exchange.
template <typename Body>
int32_t Exchange(Call& call, Body&& body) noexcept {
  int32_t result = 0;
  try {
    std::lock_guard<std::mutex> guard(terminal_lock);
    try {
      terminal.DelayCall();
      result = body();
    } catch (...) {
      result = 0;
      call.why = win::WideToUtf8(services::CurrentExceptionMessage());
    }
    if (call.name == nullptr) return result;
    // An upload's records go where the call that opened it logged: no look-up per record.
    static std::wstring log_file;
    if (!call.per_record || log_file.empty()) {
      // A first session in a new folder is logged from its first call on.
      const hrpsim::TerminalStore store(hrpsim::StateFolder());
      store.CreateFolders();
      log_file = store.LogFile();
    }
    // One line buffer for every call, used under the lock: a record's line costs no allocation.
    static std::string line;
    line.clear();
    AppendLogLine(line, call, result);
    exchange_log.Add(log_file, line, call.per_record);
  } catch (...) {
    // The result stands; only its log line is lost.
  }
  return result;
}

// Lines of an upload still in memory reach the file when the library is unloaded.
struct FlushLogAtUnload {
  ~FlushLogAtUnload() {
    Call call{nullptr};
    Exchange(call, [] {
      exchange_log.Flush();
      return 1;
    });
  }
} flush_log_at_unload;

std::string TextArgument(const char* text) {
  if (text == nullptr) services::RaiseText(L"текст не передан");
  return win::WideToUtf8(win::AnsiToWide(text));
}

std::string ShowText(const char* text) {
  return text == nullptr ? "NULL" : hrpsim::QuoteForLog(win::WideToUtf8(win::AnsiToWide(text)));
}

// Cuts a longer text rather than overrunning the caller's buffer.
void ToBuffer(char* buffer, const std::string& utf8) {
  if (buffer == nullptr) services::RaiseText(L"буфер не передан");
  hrpsim::CopyUtf8AsAnsi(buffer, kBufferTextLength, utf8);
}

int16_t Short(int32_t result) { return result != 0 ? 1 : 0; }

int16_t FoundOrderResult(Call& call, const std::optional<hrpsim::FoundOrder>& found, char* name,
                         int32_t* position, int32_t* total) {
  if (!found) {
    call.why = "документов больше нет";
    return 0;
  }
  ToBuffer(name, found->name);
  if (position != nullptr) *position = found->position;
  if (total != nullptr) *total = found->total;
  call.out = hrpsim::QuoteForLog(found->name) + ", " + std::to_string(found->position) + ", " +
             std::to_string(found->total);
  return 1;
}

int16_t NoSerialRecords(Call& call) {
  terminal.RequireLink();
  call.why = "серийных записей на терминале нет";
  return 0;
}

}  // namespace

extern "C" {

void __cdecl SetSafeMode(int32_t mode) noexcept {
  Call call{"SetSafeMode", std::to_string(mode), false};
  Exchange(call, [&] {
    terminal.SetSafeMode(mode);
    return 1;
  });
}

void __cdecl SetPortMode(int32_t mode) noexcept {
  Call call{"SetPortMode", std::to_string(mode), false};
  Exchange(call, [&] {
    terminal.SetPortMode(mode);
    return 1;
  });
}

void __cdecl SetPortNum(int32_t mode, int32_t port) noexcept {
  Call call{"SetPortNum", std::to_string(mode) + ", " + std::to_string(port), false};
  Exchange(call, [&] {
    terminal.SetPortNum(mode, port);
    return 1;
  });
}

int32_t __cdecl Connect() noexcept {
  Call call{"Connect"};
  return Exchange(call, [&] {
    terminal.Connect();
    return 1;
  });
}

int32_t __cdecl WaitConnect(int32_t milliseconds) noexcept {
  Call call{"WaitConnect", std::to_string(milliseconds)};
  return Exchange(call, [&] { return terminal.WaitConnect(milliseconds) ? 1 : 0; });
}

int32_t __cdecl Disconnect() noexcept {
  Call call{"Disconnect"};
  return Exchange(call, [&] {
    terminal.Disconnect();
    return 1;
  });
}

int16_t __cdecl DT900_ClearGoods() noexcept {
  Call call{"DT900_ClearGoods"};
  return Short(Exchange(call, [&] {
    terminal.ClearGoods();
    return 1;
  }));
}

int16_t __cdecl DT900_OpenGoods() noexcept {
  Call call{"DT900_OpenGoods"};
  return Short(Exchange(call, [&] {
    terminal.OpenGoods();
    return 1;
  }));
}

int16_t __cdecl DT900_CloseGoods() noexcept {
  Call call{"DT900_CloseGoods"};
  return Short(Exchange(call, [&] {
    terminal.CloseGoods();
    return 1;
  }));
}

int16_t __cdecl DT900_NewGoodsRecord(const char* code, const char* price,
                                     const char* name) noexcept {
  Call call{"DT900_NewGoodsRecord"};
  call.per_record = true;
  return Short(Exchange(call, [&] {
    // Each text converted once, for the catalogue and the log; the buffers are used under the
    // lock and keep their room from record to record.
    static std::string utf8[3];
    const char* const given[3] = {code, price, name};
    call.arguments.reserve(96);
    for (int i = 0; i < 3; ++i) {
      utf8[i].clear();
      if (i > 0) call.arguments += ", ";
      if (given[i] == nullptr) {
        call.arguments += "NULL";
        continue;
      }
      hrpsim::AppendAnsiAsUtf8(utf8[i], given[i]);
      hrpsim::AppendQuotedForLog(call.arguments, utf8[i]);
    }
    for (const char* text : given)
      if (text == nullptr) services::RaiseText(L"текст не передан");
    terminal.NewGoodsRecord(utf8[0], utf8[1], utf8[2]);
    return 1;
  }));
}

int16_t __cdecl DT900_FindFirstOrder(char* name, int32_t* position, int32_t* total) noexcept {
  Call call{"DT900_FindFirstOrder"};
  return Short(Exchange(call, [&] {
    return FoundOrderResult(call, terminal.FindFirstOrder(), name, position, total);
  }));
}

int16_t __cdecl DT900_FindNextOrder(char* name, int32_t* position, int32_t* total) noexcept {
  Call call{"DT900_FindNextOrder"};
  return Short(Exchange(call, [&] {
    return FoundOrderResult(call, terminal.FindNextOrder(), name, position, total);
  }));
}

int16_t __cdecl DT900_OpenOrder(const char* name) noexcept {
  Call call{"DT900_OpenOrder"};
  return Short(Exchange(call, [&] {
    call.arguments = ShowText(name);
    terminal.OpenOrder(TextArgument(name));
    return 1;
  }));
}

int16_t __cdecl DT900_GetOrderCount(int32_t* count) noexcept {
  Call call{"DT900_GetOrderCount"};
  return Short(Exchange(call, [&] {
    if (count == nullptr) services::RaiseText(L"указатель не передан");
    *count = terminal.GetOrderCount();
    call.out = std::to_string(*count);
    return 1;
  }));
}

int16_t __cdecl DT900_ReadOrderRecord(int32_t index, char* code, char* price,
                                      char* quantity) noexcept {
  Call call{"DT900_ReadOrderRecord", std::to_string(index)};
  // A document's records are logged in blocks, as an upload's are; CloseOrder writes the rest.
  call.per_record = true;
  return Short(Exchange(call, [&] {
    const hrpsim::OrderRecord& record = terminal.ReadOrderRecord(index);
    ToBuffer(code, record.code);
    ToBuffer(price, record.price);
    ToBuffer(quantity, record.quantity);
    call.out.reserve(64);
    hrpsim::AppendQuotedForLog(call.out, record.code);
    call.out += ", ";
    hrpsim::AppendQuotedForLog(call.out, record.price);
    call.out += ", ";
    hrpsim::AppendQuotedForLog(call.out, record.quantity);
    return 1;
  }));
}

void __cdecl DT900_CloseOrder() noexcept {
  Call call{"DT900_CloseOrder", "", false};
  Exchange(call, [&] {
    terminal.CloseOrder();
    return 1;
  });
}

void __cdecl DT900_ClearOrder(const char* name) noexcept {
  Call call{"DT900_ClearOrder", "", false};
  Exchange(call, [&] {
    call.arguments = ShowText(name);
    if (!terminal.ClearOrder(TextArgument(name))) call.why = "документа нет на терминале";
    return 1;
  });
}

int16_t __cdecl DT900_DeleteOrder(const char* name) noexcept {
  Call call{"DT900_DeleteOrder"};
  return Short(Exchange(call, [&] {
    call.arguments = ShowText(name);
    if (terminal.ClearOrder(TextArgument(name))) return 1;
    call.why = "документа нет на терминале";
    return 0;
  }));
}

int16_t __cdecl DT900_FindFirstSerial(char* name, int32_t* position, int32_t* total) noexcept {
  Call call{"DT900_FindFirstSerial"};
  return Short(Exchange(call, [&] { return NoSerialRecords(call); }));
}

int16_t __cdecl DT900_FindNextSerial(char* name, int32_t* position, int32_t* total) noexcept {
  Call call{"DT900_FindNextSerial"};
  return Short(Exchange(call, [&] { return NoSerialRecords(call); }));
}

int16_t __cdecl DT900_ReadSerialRecord(int32_t index, char* serial) noexcept {
  Call call{"DT900_ReadSerialRecord", std::to_string(index)};
  return Short(Exchange(call, [&] { return NoSerialRecords(call); }));
}

int16_t __cdecl DT900_OpenSerial(const char* name) noexcept {
  Call call{"DT900_OpenSerial"};
  return Short(Exchange(call, [&] {
    call.arguments = ShowText(name);
    return NoSerialRecords(call);
  }));
}

int16_t __cdecl DT900_GetSerialCount(int32_t* count) noexcept {
  Call call{"DT900_GetSerialCount"};
  return Short(Exchange(call, [&] { return NoSerialRecords(call); }));
}

void __cdecl DT900_CloseSerial() noexcept {
  Call call{"DT900_CloseSerial", "", false};
  Exchange(call, [&] { return 1; });
}

void __cdecl DT900_ClearSerial(const char* name) noexcept {
  Call call{"DT900_ClearSerial", "", false};
  Exchange(call, [&] {
    call.arguments = ShowText(name);
    terminal.RequireLink();
    return 1;
  });
}

int16_t __cdecl DT900_DeleteSerial(const char* name) noexcept {
  Call call{"DT900_DeleteSerial"};
  return Short(Exchange(call, [&] {
    call.arguments = ShowText(name);
    return NoSerialRecords(call);
  }));
}

}  // extern "C"
