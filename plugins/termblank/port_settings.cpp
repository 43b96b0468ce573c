// The defaults of the connection settings and the checked look-up in their value tables.
#include "port_settings.h"

#include <string>

#include "framework/errors/exceptions.h"

namespace termblank {

// The template is defined here, not in the header, so only the four table sizes instantiated below
// can be called, and any other size fails at link time.
template <size_t N>
int32_t TableEntry(const std::array<int32_t, N>& table, int32_t index) {
  // The index is signed. So -1 fails the first test and does not wrap to a huge size_t, and 38
  // fails against the 38-entry port table.
  if (index < 0 || static_cast<size_t>(index) >= N) {
    errors::RaisePlain(L"Index " + std::to_wstring(index) + L" outside its table");
  }
  return table[static_cast<size_t>(index)];
}

template int32_t TableEntry(const std::array<int32_t, kPortCodes.size()>&, int32_t);
template int32_t TableEntry(const std::array<int32_t, kBaudRates.size()>&, int32_t);
template int32_t TableEntry(const std::array<int32_t, kDataBits.size()>&, int32_t);
template int32_t TableEntry(const std::array<int32_t, kStopBits.size()>&, int32_t);

void TComPortSennings::LoadDefaults() {
  ComNumber = 0;      // COM1
  Baud = 4;           // 9600
  DataBits = 0;       // 8 bits
  StopBits = 1;       // 1 bit
  Parity = 0;
  UseEventWord = true;
  RS485Mode = false;
  BaseAddress = 0;
  InSize = 4096;
  OutSize = 4096;
  BufferFull = 0;
  BufferResume = 0;
  Reserved1 = false;
  Reserved2 = false;
  SWFlowOptions = 0;
  // 17 and 19 are the ASCII DC1 and DC3 control characters, the usual XON and XOFF.
  XOnChar = 17;
  XOffChar = 19;
  DeviceIdentifier.clear();
  NetworkPrinterName.clear();
  FlowControl = 2;  // none
  ControlDTR = 0;
  ControlRTS = 0;
  TimeOutWrite = 10;
  FileNamePrint.clear();
}

}  // namespace termblank
