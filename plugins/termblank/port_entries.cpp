// The port list's entry texts and the fields each kind of entry shows.
#include "port_entries.h"

#include <windows.h>

#include "port_settings.h"

namespace termblank {
namespace {

// Where each kind of entry begins in kPortCodes: indices 0 to 31 are serial ports, 32 to 34
// parallel ports with codes 101 to 103, and then the USB printer, the network printer and the file
// at 35, 36 and 37.
constexpr size_t kFirstParallel = 32;
constexpr size_t kUsbPrinter = 35;
constexpr size_t kNetworkPrinter = 36;
constexpr size_t kFile = 37;

std::wstring UpperCase(std::wstring_view text) {
  std::wstring upper(text);
  if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  return upper;
}

}  // namespace

std::wstring PortEntryText(size_t index) {
  if (index >= kPortCodes.size()) return std::wstring();
  const int32_t code = kPortCodes[index];
  if (index < kFirstParallel) return L"COM " + std::to_wstring(code);
  // Subtracting 100 gives the parallel port's number, so code 102 at index 33 shows "LPT 2".
  if (index < kUsbPrinter) return L"LPT " + std::to_wstring(code - 100);
  if (index == kUsbPrinter) return L"USB Принтер";
  if (index == kNetworkPrinter) return L"Сетевой принтер";
  // Only index 37 is left here, and the assertion keeps the file entry last in the table.
  static_assert(kFile + 1 == kPortCodes.size());
  return L"Печать в файл";
}

PortFields FieldsForEntry(std::wstring_view text, int index, size_t count) {
  PortFields fields;
  if (text.find(L"COM") != std::wstring_view::npos) {
    fields.serial_line = true;
    fields.handshake = true;
    return fields;
  }
  // Counts positions from the end of the list. With 38 entries, at(1) matches only index 37. The
  // count check keeps count - from_end from wrapping, and a negative index (no selection) matches
  // nothing.
  const auto at = [&](size_t from_end) {
    return index >= 0 && count >= from_end && static_cast<size_t>(index) == count - from_end;
  };
  fields.file = at(1);
  fields.network_printer = at(2);
  fields.usb_printer = at(3);
  return fields;
}

bool IsPortNameChosen(bool panel_visible, std::wstring_view text) {
  return panel_visible && !text.empty() && UpperCase(text).find(L"НЕ ЗАДАНО") == std::wstring::npos;
}

}  // namespace termblank
