// The serial port adapter of the port manager: value mappings onto the port's settings.
#include "com_support.h"

#include <string>

#include "framework/config/utilities.h"

namespace termblank {

// The buffer sizes are set once here, before any setter runs, which is why SetInSize and
// SetOutSize have nothing to change.
TComSupport::TComSupport() {
  SerialSettings settings = port_.Settings();
  settings.input_buffer_size = 8192;
  settings.output_buffer_size = 8192;
  port_.SetSettings(settings);
  // The handler captures this. The destructor closes the port first so the reader stops calling it
  // before the object goes.
  port_.SetReceiveHandler([this](std::string_view characters) { OnReceived(characters); });
}

TComSupport::~TComSupport() {
  // The reader ends before the callback goes, so it never calls a cleared callback's owner.
  port_.Close();
  SetReceiveCallback(nullptr, nullptr);
}

// Each setter reads the whole settings, changes one part and writes them all back, so earlier
// settings from other setters are kept.
template <typename Change>
void TComSupport::Update(Change change) {
  SerialSettings settings = port_.Settings();
  change(settings);
  port_.SetSettings(settings);
}

void TComSupport::SetPortNumber(int32_t number) {
  // The number is used as given: 3 gives COM3, and -1 gives COM-1.
  Update([&](SerialSettings& s) { s.port_name = L"COM" + std::to_wstring(number); });
}

void TComSupport::SetBaudRate(int32_t rate) {
  // The rate is looked up in the list rather than range-checked, so 14400 or any rate absent from
  // it becomes a custom rate of that speed.
  static constexpr int32_t kFixed[] = {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 300};
  bool fixed = false;
  for (int32_t r : kFixed) fixed = fixed || r == rate;
  Update([&](SerialSettings& s) {
    s.baud_kind = fixed ? BaudKind::kFixed : BaudKind::kCustom;
    s.baud_rate = static_cast<uint32_t>(rate);
  });
}

void TComSupport::SetDataBits(int32_t bits) {
  if (bits < 5 || bits > 8) errors::RaisePlain(L"SetDataBits");
  Update([&](SerialSettings& s) { s.data_bits = static_cast<uint8_t>(bits); });
}

void TComSupport::SetStopBits(int32_t bits) {
  // Only the codes 1 and 2 map to a stop-bit setting; every other code goes to RaisePlain.
  StopBits stop_bits;
  if (bits == 2) {
    stop_bits = StopBits::kTwo;
  } else if (bits == 1) {
    stop_bits = StopBits::kOne;
  } else {
    errors::RaisePlain(L"SetStopBits");
  }
  Update([&](SerialSettings& s) { s.stop_bits = stop_bits; });
}

void TComSupport::SetParity(int32_t code) {
  // A code the line knows no parity for would only fail later, when the port opens.
  if (code < 0 || code > 4) return;
  // The code is cast straight to Parity, so the numbers 0 to 4 pass through unchanged.
  Update([&](SerialSettings& s) { s.parity = static_cast<Parity>(code); });
}

void TComSupport::SetSoftwareFlow(int32_t mode) {
  if (mode < 0 || mode > 3) return;
  Update([&](SerialSettings& s) {
    // For example, mode 3 turns XON/XOFF on in both directions, and mode 0 clears both.
    s.xon_xoff_in = mode == 1 || mode == 3;
    s.xon_xoff_out = mode == 2 || mode == 3;
  });
}

void TComSupport::SetXonChar(int32_t code) {
  // The code is narrowed to char, keeping only its low byte: 0x111 stores 0x11.
  Update([&](SerialSettings& s) { s.xon_char = static_cast<char>(code); });
}

void TComSupport::SetXoffChar(int32_t code) {
  Update([&](SerialSettings& s) { s.xoff_char = static_cast<char>(code); });
}

void TComSupport::SetDtrControl(int32_t control) {
  if (control < 0 || control > 2) return;
  Update([&](SerialSettings& s) { s.dtr_control = static_cast<DtrControl>(control); });
}

void TComSupport::SetRtsControl(int32_t control) {
  if (control < 0 || control > 3) return;
  Update([&](SerialSettings& s) { s.rts_control = static_cast<RtsControl>(control); });
}

void TComSupport::SetFlowControl(int32_t preset) {
  if (preset < 0 || preset > 3) return;
  // The whole settings are replaced with what WithFlowControl returns for the current settings and
  // the preset.
  Update([&](SerialSettings& s) { s = WithFlowControl(s, static_cast<FlowControl>(preset)); });
}

void TComSupport::SetReceiveCallback(ReceiveCallback callback, void* data) {
  // The lock pairs with the copy in OnReceived, so the reader thread never pairs one
  // registration's callback with another's data.
  std::lock_guard<std::mutex> lock(callback_lock_);
  callback_ = callback;
  callback_data_ = data;
}

void TComSupport::Close() {
  if (!port_.Connected()) return;
  // Only a connected port gets the pause before closing.
  config::DelayMs(10);
  port_.Close();
}

void TComSupport::OnReceived(std::string_view characters) {
  // The callback and its data are copied under the lock and called after it is released. A
  // callback that calls SetReceiveCallback therefore does not block on the same mutex.
  ReceiveCallback callback;
  void* data;
  {
    std::lock_guard<std::mutex> lock(callback_lock_);
    callback = callback_;
    data = callback_data_;
  }
  if (callback != nullptr)
    callback(data, *this, static_cast<int32_t>(characters.size()), characters);
}

}  // namespace termblank
