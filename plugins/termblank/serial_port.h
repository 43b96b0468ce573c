// A serial port of the system's communications API: its settings, open and close, writing,
// and the bytes that arrive, delivered from a reader thread of its own while the port is open.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "framework/errors/exceptions.h"
#include "framework/win/scoped_handle.h"
#include "serial_settings.h"

namespace termblank {

// The port could not be opened or configured; carries the system's error code (code 20000 with
// the port's name and the system's text as the message).
class ESerialPortError : public errors::ECodedException {
 public:
  ESerialPortError(DWORD system_error, std::wstring message)
      : ECodedException(20000, std::move(message)), system_error_(system_error) {}
  DWORD SystemError() const { return system_error_; }

 private:
  DWORD system_error_;
};

class SerialPort {
 public:
  // Called on the reader thread with the bytes just read. It must not close or destroy the
  // port (close waits for that thread); what it raises ends the reading until the next open.
  using ReceiveHandler = std::function<void(std::string_view bytes)>;

  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  const SerialSettings& Settings() const { return settings_; }
  // Stores the settings and, while the port is open, applies them: a new name or new buffer
  // sizes reopen the port, the line settings go to it directly. Raises ESerialPortError when
  // the system refuses them; the stored settings are then the new ones all the same, so that
  // the next open tries them again.
  void SetSettings(const SerialSettings& settings);
  void SetReceiveHandler(ReceiveHandler handler);

  // Opens the port under its name with the stored settings and starts the reader. Raises
  // ESerialPortError with the system's error (a missing port 2, a busy one 5). Opening an open
  // port does nothing.
  void Open();
  // Stops and joins the reader, then closes the handle. Nothing happens on a closed port.
  void Close() noexcept;
  bool Connected() const { return handle_.IsValid(); }

  // Writes all the bytes and waits until the system took them; raises ESerialPortError.
  void Write(std::string_view bytes);
  // The line settings as the system holds them for the open port (the name and buffer sizes
  // are the stored ones); raises ESerialPortError.
  SerialSettings ReadBack() const;

 private:
  void OpenHandle();
  void ApplyLine();
  void ReaderLoop() noexcept;
  [[noreturn]] void RaiseSystemError(std::wstring_view what, DWORD error) const;

  SerialSettings settings_;
  win::ScopedFileHandle handle_;
  win::ScopedHandle stop_reading_;  // manual-reset event, set while the reader must end
  win::ScopedHandle reader_ended_;  // manual-reset event, set when the reader has returned
  std::thread reader_;
  std::mutex handler_lock_;
  ReceiveHandler handler_;
};

}  // namespace termblank
