// The entries of the port list in the port settings dialog and what each kind of entry shows:
// serial ports with their line settings, parallel ports, a USB printer, a network printer or a
// file. The printer-like kinds are known by their place at the end of the list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace termblank {

// The text of the entry at the index of the port-code table ("COM 1", "LPT 2", "USB Принтер",
// "Сетевой принтер", "Печать в файл"); empty outside the table.
std::wstring PortEntryText(size_t index);

// Which fields the dialog shows for the selected entry.
struct PortFields {
  bool serial_line = false;      // baud, data bits, stop bits, parity and their labels
  bool handshake = false;        // the flow-control lists and XOn/XOff, enabled or not
  bool file = false;             // the output file with its label
  bool network_printer = false;  // the printer's network name with its label
  bool usb_printer = false;      // the USB printer list with its label
  bool operator==(const PortFields&) const = default;
};

// A text with "COM" is a serial port; otherwise the last entry prints to a file, the second
// to last to a network printer and the third to last to a USB printer; anything else (a
// parallel port, or no selection) shows none of these.
PortFields FieldsForEntry(std::wstring_view text, int index, size_t count);

// Whether a port name is chosen in the port name list: only while its panel shows, and only a
// text that is not empty and does not say "не задано" in any letter case.
bool IsPortNameChosen(bool panel_visible, std::wstring_view text);

}  // namespace termblank
