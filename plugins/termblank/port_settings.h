// TComPortSennings: one device's connection settings with their defaults, and the value tables
// that its index fields point into.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace termblank {

// Indexed by TComPortSennings::ComNumber: serial ports COM1 to COM32, parallel ports LPT1 to
// LPT3, a USB printer, a network printer, printing to a file.
inline constexpr std::array<int32_t, 38> kPortCodes = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,  17,  18,  19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 101, 102, 103, 201, 901, 902};
inline constexpr std::array<int32_t, 10> kBaudRates = {115200, 57600, 38400, 19200, 9600,
                                                       4800,   2400,  1200,  300,   28800};
inline constexpr std::array<int32_t, 4> kDataBits = {8, 7, 6, 5};
inline constexpr std::array<int32_t, 2> kStopBits = {2, 1};

// The table entry at the index; an index outside the table raises a plain exception.
template <size_t N>
int32_t TableEntry(const std::array<int32_t, N>& table, int32_t index);

// The field order is the stored one: the settings dialog copies the record as a whole.
struct TComPortSennings {
  TComPortSennings() { LoadDefaults(); }
  // Every field to its default except ComName and IsOpen, which keep their values.
  void LoadDefaults();

  std::wstring ComName;
  int32_t ComNumber = 0;
  int32_t Baud = 0;  // negative: the rate stays as it is
  int32_t DataBits = 0;
  int32_t StopBits = 0;
  int32_t Parity = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  // These only travel with the settings; the port ignores them.
  bool UseEventWord = false;
  bool RS485Mode = false;
  int32_t BaseAddress = 0;
  int32_t InSize = 0;
  int32_t OutSize = 0;
  int32_t BufferFull = 0;
  int32_t BufferResume = 0;
  bool Reserved1 = false;
  bool Reserved2 = false;
  int32_t SWFlowOptions = 0;  // 0 none, 1 input, 2 output, 3 both
  int32_t XOnChar = 0;
  int32_t XOffChar = 0;
  std::wstring DeviceIdentifier;  // only while the settings dialog edits the device
  bool IsOpen = false;            // the port stays open once the device is switched on
  std::wstring NetworkPrinterName;  // or the identifier of the chosen USB printer
  int32_t FlowControl = 0;          // 0 hardware, 1 software, 2 none, 3 custom
  int32_t ControlDTR = 0;           // 0 disable, 1 enable, 2 handshake
  int32_t ControlRTS = 0;           // 0 disable, 1 enable, 2 handshake, 3 toggle
  int32_t TimeOutWrite = 0;         // seconds
  std::wstring FileNamePrint;

  bool operator==(const TComPortSennings&) const = default;
};

}  // namespace termblank
