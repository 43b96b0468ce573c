// The port manager's life cycle and how the settings reach its serial port.
#include "port_manager.h"

#include <string>

#include "framework/config/utilities.h"
#include "framework/ports/port_list.h"

namespace termblank {
namespace {

// The port number that a listed port whose text contains ComName carries, else the port code
// at ComNumber.
int32_t PortNumberOf(const TComPortSennings& settings) {
  if (!settings.ComName.empty()) {
    const ports::PortList list =
        ports::GetPortList(static_cast<int>(ports::PortKind::kSerial), false, false);
    for (const ports::PortEntry& entry : list) {
      if (entry.text.find(settings.ComName) == std::wstring::npos) continue;
      if (entry.value != -1) return entry.value;
      break;
    }
  }
  return TableEntry(kPortCodes, settings.ComNumber);
}

// The port is never opened by this system, so characters never arrive.
void IgnoreReceived(void*, TComSupport&, int32_t, std::string_view) {}

}  // namespace

void ApplyPortSettings(const TComPortSennings& settings, TComSupport& port,
                       TComSupport::ReceiveCallback on_receive, void* receive_data) noexcept try {
  port.SetPortNumber(PortNumberOf(settings));
  port.SetReserved(0);
  port.SetUseEventWord(settings.UseEventWord);
  port.SetRS485Mode(settings.RS485Mode);
  if (settings.BaseAddress != 0) port.SetBaseAddress(settings.BaseAddress);
  if (settings.Baud >= 0) port.SetBaudRate(TableEntry(kBaudRates, settings.Baud));
  port.SetDataBits(TableEntry(kDataBits, settings.DataBits));
  port.SetStopBits(TableEntry(kStopBits, settings.StopBits));
  port.SetParity(settings.Parity);
  port.SetInSize(settings.InSize);
  port.SetOutSize(settings.OutSize);
  if (settings.BufferFull != 0) port.SetBufferFull(settings.BufferFull);
  if (settings.BufferResume != 0) port.SetBufferResume(settings.BufferResume);
  port.SetSoftwareFlow(settings.SWFlowOptions);
  port.SetDtrControl(settings.ControlDTR);
  port.SetRtsControl(settings.ControlRTS);
  port.SetFlowControl(settings.FlowControl);
  port.SetXonChar(settings.XOnChar);
  port.SetXoffChar(settings.XOffChar);
  port.SetReceiveCallback(on_receive, receive_data);
} catch (...) {
  // A setting that cannot be applied leaves the port as the earlier ones made it; the device
  // finds out when it opens the port.
}

TPortManager::TPortManager() : Port(std::make_unique<TComSupport>()) {
  Port->Close();
  ApplyPortSettings(Settings, *Port, IgnoreReceived, this);
  PrinterPort = std::make_unique<TPrinterPortManager>();
}

TPortManager::~TPortManager() {
  PrinterPort.reset();
  // The pause after a close lets an open line settle. A port that is not open has nothing to
  // settle, and freeing a list of a thousand devices must not freeze the host for half a minute.
  if (Port->IsConnected()) ClosePort(true);
  Port->Close();
  Port.reset();
}

bool TPortManager::ClosePort(bool /*wait*/) {
  Port->Close();
  config::DelayMs(30);
  return true;
}

}  // namespace termblank
