// Which entries of the port list can be used now: each candidate device is opened once, as the
// device would open it, and closed at once. The marks index the dialog's three pictures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace termblank {

enum PortMark : int {
  kMarkNone = 0,         // not checked: no picture
  kMarkFree = 1,         // the device opened
  kMarkUnavailable = 2,  // absent or busy
  kMarkNotAllowed = 3,   // a kind of port the device does not use
};

// The device name that an entry stands for, or empty: "COM 5" gives COM5 and "LPT 1" LPT1 when
// the kind is allowed, any other entry the trimmed network printer name when printers are.
std::wstring PortCandidate(std::wstring_view entry_text, bool serial_allowed, bool printer_allowed,
                           std::wstring_view network_printer_name);

// Opens "\\.\" and the candidate for reading and writing, exclusively, as an existing device in
// overlapped mode, and closes it again; false when it cannot be opened. Never raises.
bool CanOpenPort(const std::wstring& candidate) noexcept;

// The mark of every entry: 3 for a kind that is not allowed, else 1 when its candidate opens
// and 2 otherwise.
std::vector<int> MarkPortAvailability(const std::vector<std::wstring>& entry_texts,
                                      bool serial_allowed, bool printer_allowed,
                                      std::wstring_view network_printer_name) noexcept;

}  // namespace termblank
