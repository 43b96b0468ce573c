// Converting serial line settings to and from the system's device-control block.
#include "serial_settings.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace termblank {
namespace {

// The list that IsFixedBaudRate searches. SetBaud marks any rate found here as kFixed and any
// other rate, such as 250000, as kCustom.
constexpr uint32_t kFixedRates[] = {CBR_110,   CBR_300,   CBR_600,    CBR_1200,   CBR_2400,
                                    CBR_4800,  CBR_9600,  CBR_14400,  CBR_19200,  CBR_38400,
                                    CBR_56000, CBR_57600, CBR_115200, CBR_128000, CBR_256000};

// Ties every field into a tuple of references so that operator== compares them all in this order.
// A field added to SerialSettings but left out here would be ignored by equality, and so by
// FlowControlOf as well.
auto Tied(const SerialSettings& s) {
  return std::tie(s.port_name, s.baud_kind, s.baud_rate, s.data_bits, s.stop_bits, s.parity,
                  s.xon_xoff_in, s.xon_xoff_out, s.xon_char, s.xoff_char, s.dtr_control,
                  s.rts_control, s.cts_flow, s.dsr_flow, s.input_buffer_size, s.output_buffer_size);
}

// A handshake line without a handshake preset would stall the line; it stays raised instead.
void LeaveHandshake(SerialSettings& settings) {
  // Only the handshake modes change. Disable, enable and RTS toggle pass through untouched.
  if (settings.dtr_control == DtrControl::kHandshake) settings.dtr_control = DtrControl::kEnable;
  if (settings.rts_control == RtsControl::kHandshake) settings.rts_control = RtsControl::kEnable;
}

}  // namespace

bool SerialSettings::operator==(const SerialSettings& other) const {
  return Tied(*this) == Tied(other);
}

bool IsFixedBaudRate(uint32_t rate) {
  return std::find(std::begin(kFixedRates), std::end(kFixedRates), rate) != std::end(kFixedRates);
}

// Derives the kind from the rate so the two never disagree. For example, 115200 gives kFixed and
// 250000 gives kCustom.
void SetBaud(SerialSettings& settings, uint32_t rate) {
  settings.baud_kind = IsFixedBaudRate(rate) ? BaudKind::kFixed : BaudKind::kCustom;
  settings.baud_rate = rate;
}

// Works on a copy taken by value. The hardware preset sets only RTS to handshake and leaves DTR as
// it is.
SerialSettings WithFlowControl(SerialSettings settings, FlowControl preset) {
  switch (preset) {
    case FlowControl::kHardware:
      settings.rts_control = RtsControl::kHandshake;
      settings.cts_flow = true;
      settings.dsr_flow = false;
      settings.xon_xoff_in = settings.xon_xoff_out = false;
      break;
    case FlowControl::kSoftware:
      LeaveHandshake(settings);
      settings.cts_flow = settings.dsr_flow = false;
      settings.xon_xoff_in = settings.xon_xoff_out = true;
      break;
    case FlowControl::kNone:
      LeaveHandshake(settings);
      settings.cts_flow = settings.dsr_flow = false;
      settings.xon_xoff_in = settings.xon_xoff_out = false;
      break;
    // The settings come back unchanged.
    case FlowControl::kCustom:
      break;
  }
  return settings;
}

// Applies each preset to a copy and returns the first one that changes nothing. With RTS in
// handshake, CTS flow on, DSR flow off and no XON/XOFF, this gives kHardware even when DTR is also
// in handshake. If DTR alone is in handshake, kNone would raise it, so no preset matches and the
// result is kCustom.
FlowControl FlowControlOf(const SerialSettings& settings) {
  for (FlowControl preset : {FlowControl::kHardware, FlowControl::kSoftware, FlowControl::kNone}) {
    if (WithFlowControl(settings, preset) == settings) return preset;
  }
  return FlowControl::kCustom;
}

// Copying base keeps the fields the settings do not own. DCBlength is set anyway, so a zeroed base
// still works.
DCB ToDcb(const SerialSettings& settings, const DCB& base) {
  DCB dcb = base;
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = settings.baud_rate;
  dcb.fBinary = TRUE;  // the system supports no other mode
  // The parity check is on exactly when a parity other than kNone is chosen. The casts below pass
  // the enum codes unchanged.
  dcb.fParity = settings.parity != Parity::kNone;
  dcb.ByteSize = settings.data_bits;
  dcb.Parity = static_cast<BYTE>(settings.parity);
  dcb.StopBits = static_cast<BYTE>(settings.stop_bits);
  dcb.fOutxCtsFlow = settings.cts_flow;
  dcb.fOutxDsrFlow = settings.dsr_flow;
  dcb.fDtrControl = static_cast<DWORD>(settings.dtr_control);
  // With DSR sensitivity off, received bytes are kept whatever the DSR line shows.
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = settings.xon_xoff_out;
  dcb.fInX = settings.xon_xoff_in;
  dcb.fRtsControl = static_cast<DWORD>(settings.rts_control);
  // An error on the line must not silently stop every later read and write.
  dcb.fAbortOnError = FALSE;
  dcb.XonChar = settings.xon_char;
  dcb.XoffChar = settings.xoff_char;
  return dcb;
}

SerialSettings FromDcb(const DCB& dcb, const SerialSettings& base) {
  SerialSettings settings = base;
  // Goes through SetBaud, so a rate read back from the port is classed as fixed or custom again.
  SetBaud(settings, dcb.BaudRate);
  settings.data_bits = dcb.ByteSize;
  settings.stop_bits = static_cast<StopBits>(dcb.StopBits);
  settings.parity = static_cast<Parity>(dcb.Parity);
  settings.xon_xoff_in = dcb.fInX;
  settings.xon_xoff_out = dcb.fOutX;
  settings.xon_char = dcb.XonChar;
  settings.xoff_char = dcb.XoffChar;
  settings.dtr_control = static_cast<DtrControl>(dcb.fDtrControl);
  settings.rts_control = static_cast<RtsControl>(dcb.fRtsControl);
  settings.cts_flow = dcb.fOutxCtsFlow;
  settings.dsr_flow = dcb.fOutxDsrFlow;
  return settings;
}

}  // namespace termblank
