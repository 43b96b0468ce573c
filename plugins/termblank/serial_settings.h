// The line settings of a serial port as plain values, and their pure conversion to and from
// the system's device-control block (DCB). Only the port itself touches a handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace termblank {

// The codes are the DCB's own, so a value passes to the system unchanged.
enum class StopBits : uint8_t { kOne = ONESTOPBIT, kOneAndHalf = ONE5STOPBITS, kTwo = TWOSTOPBITS };
enum class Parity : uint8_t {
  kNone = NOPARITY,
  kOdd = ODDPARITY,
  kEven = EVENPARITY,
  kMark = MARKPARITY,
  kSpace = SPACEPARITY
};
enum class DtrControl : uint8_t {
  kDisable = DTR_CONTROL_DISABLE,
  kEnable = DTR_CONTROL_ENABLE,
  kHandshake = DTR_CONTROL_HANDSHAKE
};
enum class RtsControl : uint8_t {
  kDisable = RTS_CONTROL_DISABLE,
  kEnable = RTS_CONTROL_ENABLE,
  kHandshake = RTS_CONTROL_HANDSHAKE,
  kToggle = RTS_CONTROL_TOGGLE
};
// The flow-control presets, numbered as the port settings store them. A preset is an action on
// the individual flow fields; kCustom leaves them as they are.
enum class FlowControl : int32_t { kHardware = 0, kSoftware = 1, kNone = 2, kCustom = 3 };

// A rate from the fixed list, or any other speed as a custom rate.
enum class BaudKind : uint8_t { kFixed, kCustom };

struct SerialSettings {
  std::wstring port_name = L"COM1";
  BaudKind baud_kind = BaudKind::kFixed;
  uint32_t baud_rate = 9600;
  uint8_t data_bits = 8;
  StopBits stop_bits = StopBits::kOne;
  Parity parity = Parity::kNone;
  bool xon_xoff_in = false;
  bool xon_xoff_out = false;
  char xon_char = 17;
  char xoff_char = 19;
  DtrControl dtr_control = DtrControl::kDisable;
  RtsControl rts_control = RtsControl::kDisable;
  bool cts_flow = false;  // output waits for CTS
  bool dsr_flow = false;  // output waits for DSR
  uint32_t input_buffer_size = 8192;
  uint32_t output_buffer_size = 8192;

  bool operator==(const SerialSettings& other) const;
  bool operator!=(const SerialSettings& other) const { return !(*this == other); }
};

// The rates of the fixed list: 110 to 256000, as the system names them (CBR_...).
bool IsFixedBaudRate(uint32_t rate);
// Fixed when the rate is on the list, custom otherwise.
void SetBaud(SerialSettings& settings, uint32_t rate);

// The settings with the preset's flow fields. Hardware: RTS handshake with CTS flow, no
// XON/XOFF. Software: XON/XOFF both ways, no line handshake. None: no flow control at all.
// A line left in handshake by a preset without it is held enabled instead.
SerialSettings WithFlowControl(SerialSettings settings, FlowControl preset);
// The preset that the flow fields match, kCustom when none does.
FlowControl FlowControlOf(const SerialSettings& settings);

// The DCB for the settings, starting from the one the port has (fields the settings do not
// own, such as the XON/XOFF limits, keep their values).
DCB ToDcb(const SerialSettings& settings, const DCB& base);
// The line fields read from a DCB; the name and buffer sizes come from base.
SerialSettings FromDcb(const DCB& dcb, const SerialSettings& base);

}  // namespace termblank
