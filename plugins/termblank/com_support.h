// TComSupport: the adapter through which a port manager holds and configures one serial port,
// translating the numbers of the port settings into the port's own settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "serial_port.h"

namespace termblank {

class TComSupport {
 public:
  // Called on the port's reader thread when characters arrive, with the port, their number and
  // the characters themselves (the reader has already taken them from the line).
  using ReceiveCallback = void (*)(void* data, TComSupport& port, int32_t count,
                                   std::string_view characters);

  TComSupport();
  ~TComSupport();
  TComSupport(const TComSupport&) = delete;
  TComSupport& operator=(const TComSupport&) = delete;

  bool IsConnected() const { return port_.Connected(); }
  // Nothing is ever queued for output.
  int32_t PendingOutput() const { return 0; }

  // Each setter applies at once when the port is open (ESerialPortError when the system
  // refuses the value).
  void SetPortNumber(int32_t number);  // "COM" followed by the number
  // 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200 and 300 are fixed rates; any other
  // value is a custom rate of that speed.
  void SetBaudRate(int32_t rate);
  void SetDataBits(int32_t bits);  // 8, 7, 6 or 5; anything else raises "SetDataBits"
  void SetStopBits(int32_t bits);  // 2 or 1; anything else raises "SetStopBits"
  void SetParity(int32_t code);    // 0 none, 1 odd, 2 even, 3 mark, 4 space; others ignored
  // 0 no XON/XOFF, 1 on input only, 2 on output only, 3 both; others change nothing.
  void SetSoftwareFlow(int32_t mode);
  void SetXonChar(int32_t code);
  void SetXoffChar(int32_t code);
  // The port's own line controls and flow preset, in the numbering of the port settings
  // (DTR 0 disable, 1 enable, 2 handshake; RTS also 3 toggle; preset 0 hardware, 1 software,
  // 2 none, 3 custom). Values outside those change nothing.
  void SetDtrControl(int32_t control);
  void SetRtsControl(int32_t control);
  void SetFlowControl(int32_t preset);

  // Settings that travel with the port settings and have no effect on this port (its buffers
  // are fixed at 8192 bytes each).
  void SetReserved(int32_t) {}
  void SetUseEventWord(bool) {}
  void SetRS485Mode(bool) {}
  void SetBaseAddress(int32_t) {}
  void SetInSize(int32_t) {}
  void SetOutSize(int32_t) {}
  void SetBufferFull(int32_t) {}
  void SetBufferResume(int32_t) {}

  void SetReceiveCallback(ReceiveCallback callback, void* data);
  // An open port is closed after a 10 ms pause that runs the thread's window messages; a
  // closed one returns at once.
  void Close();

  SerialPort& Port() { return port_; }
  const SerialPort& Port() const { return port_; }

 private:
  template <typename Change>
  void Update(Change change);
  void OnReceived(std::string_view characters);

  SerialPort port_;
  std::mutex callback_lock_;
  ReceiveCallback callback_ = nullptr;
  void* callback_data_ = nullptr;
  int32_t reserved_ = 0;
};

}  // namespace termblank
