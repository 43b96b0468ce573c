// The serial port over the system's communications API, with its reader thread.
#include "serial_port.h"

#include <utility>

#include "framework/win/hresult_error.h"

namespace termblank {
namespace {

// How long the reader sleeps when the line had nothing; also the longest wait of Close.
constexpr DWORD kIdlePollMs = 10;

// A manual-reset event for one overlapped operation; raises when none can be made.
win::ScopedHandle NewEvent() {
  win::ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) win::ThrowLastError(L"CreateEvent");
  return event;
}

// Reads whatever has arrived and returns at once: ReadFile with these timeouts never waits.
// Wine completes no received-characters wait on a pseudo-terminal (it ends before any byte
// arrives), so the reader polls instead of waiting for that event.
constexpr COMMTIMEOUTS kReadWhatHasArrived = {MAXDWORD, 0, 0, 0, 0};

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() { Close(); }

void SerialPort::SetSettings(const SerialSettings& settings) {
  const bool reopen = settings.port_name != settings_.port_name ||
                      settings.input_buffer_size != settings_.input_buffer_size ||
                      settings.output_buffer_size != settings_.output_buffer_size;
  settings_ = settings;
  if (!Connected()) return;
  if (reopen) {
    Close();
    Open();
  } else {
    ApplyLine();
  }
}

void SerialPort::SetReceiveHandler(ReceiveHandler handler) {
  std::lock_guard<std::mutex> lock(handler_lock_);
  handler_ = std::move(handler);
}

void SerialPort::Open() {
  if (Connected()) return;
  // The reader's events come with the first open: most ports, one for each device of a long
  // device list, are never opened, and two events cost a port's owner more than the rest of it.
  if (!stop_reading_) stop_reading_ = NewEvent();
  if (!reader_ended_) reader_ended_ = NewEvent();
  OpenHandle();
  ResetEvent(stop_reading_.Get());
  ResetEvent(reader_ended_.Get());
  reader_ = std::thread([this] {
    ReaderLoop();
    SetEvent(reader_ended_.Get());
  });
}

void SerialPort::OpenHandle() {
  const std::wstring path = L"\\\\.\\" + settings_.port_name;
  win::ScopedFileHandle handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!handle) RaiseSystemError(L"", GetLastError());
  if (!SetupComm(handle.Get(), settings_.input_buffer_size, settings_.output_buffer_size))
    RaiseSystemError(L"SetupComm", GetLastError());
  COMMTIMEOUTS timeouts = kReadWhatHasArrived;
  if (!SetCommTimeouts(handle.Get(), &timeouts))
    RaiseSystemError(L"SetCommTimeouts", GetLastError());
  PurgeComm(handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
  handle_ = std::move(handle);
  try {
    ApplyLine();
  } catch (...) {
    // A port that refuses its settings is not left open with other ones.
    handle_.Reset();
    throw;
  }
}

void SerialPort::ApplyLine() {
  DCB current = {};
  current.DCBlength = sizeof(current);
  if (!GetCommState(handle_.Get(), &current)) RaiseSystemError(L"GetCommState", GetLastError());
  DCB wanted = ToDcb(settings_, current);
  if (!SetCommState(handle_.Get(), &wanted)) RaiseSystemError(L"SetCommState", GetLastError());
}

void SerialPort::Close() noexcept {
  if (reader_.joinable()) {
    SetEvent(stop_reading_.Get());
    // A read that the system keeps waiting (Wine does so on a pseudo-terminal once the port has
    // written, whatever the time-outs say) is cancelled, and again if the reader had not yet
    // issued it, until the reader has ended; only then can the join not hang.
    do {
      CancelIoEx(handle_.Get(), nullptr);
    } while (WaitForSingleObject(reader_ended_.Get(), kIdlePollMs) == WAIT_TIMEOUT);
    reader_.join();
  }
  handle_.Reset();
}

void SerialPort::Write(std::string_view bytes) {
  if (!Connected()) RaiseSystemError(L"WriteFile", ERROR_INVALID_HANDLE);
  win::ScopedHandle done = NewEvent();
  while (!bytes.empty()) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.Get();
    DWORD written = 0;
    if (!WriteFile(handle_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                   &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      RaiseSystemError(L"WriteFile", GetLastError());
    }
    if (!GetOverlappedResult(handle_.Get(), &overlapped, &written, TRUE))
      RaiseSystemError(L"WriteFile", GetLastError());
    bytes.remove_prefix(written);
  }
}

SerialSettings SerialPort::ReadBack() const {
  DCB dcb = {};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(handle_.Get(), &dcb)) RaiseSystemError(L"GetCommState", GetLastError());
  return FromDcb(dcb, settings_);
}

void SerialPort::ReaderLoop() noexcept try {
  win::ScopedHandle done = NewEvent();
  char buffer[1024];
  while (WaitForSingleObject(stop_reading_.Get(), 0) == WAIT_TIMEOUT) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.Get();
    DWORD read = 0;
    BOOL ok = ReadFile(handle_.Get(), buffer, sizeof(buffer), nullptr, &overlapped);
    if (ok || GetLastError() == ERROR_IO_PENDING)
      ok = GetOverlappedResult(handle_.Get(), &overlapped, &read, TRUE);
    if (!ok || read == 0) {
      WaitForSingleObject(stop_reading_.Get(), kIdlePollMs);
      continue;
    }
    ReceiveHandler handler;
    {
      std::lock_guard<std::mutex> lock(handler_lock_);
      handler = handler_;
    }
    if (handler) handler(std::string_view(buffer, read));
  }
} catch (...) {
  // The thread's boundary: nobody is there to be told, so reading ends until the next open.
}

void SerialPort::RaiseSystemError(std::wstring_view what, DWORD error) const {
  std::wstring message = L"Порт " + settings_.port_name;
  if (!what.empty()) message += L" (" + std::wstring(what) + L")";
  message += L": " + win::SystemMessage(error);
  throw ESerialPortError(error, message);
}

}  // namespace termblank
