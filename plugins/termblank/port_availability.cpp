// Port availability: the candidate device of each entry and the trial open.
#include "port_availability.h"

#include <windows.h>

#include "framework/win/scoped_handle.h"

namespace termblank {
namespace {

std::wstring UpperCase(std::wstring_view text) {
  std::wstring upper(text);
  // CharUpperBuffW converts in place, so only the copy is uppercased; an empty text skips the
  // call.
  if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  return upper;
}

// The second word of a text whose words are separated by blanks ("COM 12" gives "12").
std::wstring SecondWord(std::wstring_view text) {
  // Each step passes one run: the leading blanks, the first word, then the blanks after it. An
  // npos at any step gives an empty result, as for "COM" alone.
  size_t start = text.find_first_not_of(L' ');
  start = start == std::wstring_view::npos ? start : text.find(L' ', start);
  start = start == std::wstring_view::npos ? start : text.find_first_not_of(L' ', start);
  if (start == std::wstring_view::npos) return std::wstring();
  const size_t end = text.find(L' ', start);
  // For "COM 12" start is 4 and no blank follows, so "12" is the rest of the text. For "COM 12
  // (busy)" end is 6, which again gives "12".
  return std::wstring(text.substr(start, end == std::wstring_view::npos ? end : end - start));
}

std::wstring Trimmed(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring_view::npos) return std::wstring();
  const size_t last = text.find_last_not_of(L" \t\r\n");
  // Only blanks, tabs, CR and LF are trimmed.
  return std::wstring(text.substr(first, last - first + 1));
}

// Whether the entry's kind is one the device uses.
bool Allowed(std::wstring_view upper, bool serial_allowed, bool printer_allowed) {
  // Only the first letter decides. Text starting with C is a serial entry; anything else, empty
  // text included, counts as a printer entry.
  if (!upper.empty() && upper.front() == L'C') return serial_allowed;
  return printer_allowed;
}

}  // namespace

std::wstring PortCandidate(std::wstring_view entry_text, bool serial_allowed, bool printer_allowed,
                           std::wstring_view network_printer_name) {
  const std::wstring upper = UpperCase(entry_text);
  if (!Allowed(upper, serial_allowed, printer_allowed)) return std::wstring();
  const wchar_t first = upper.empty() ? L'\0' : upper.front();
  // For example, "com 3" is uppercased and gives COM3. An entry with no second word gives the bare
  // prefix.
  if (first == L'C') return L"COM" + SecondWord(upper);
  if (first == L'L') return L"LPT" + SecondWord(upper);
  // Any other allowed entry takes the separately given printer name, trimmed, rather than its own
  // text.
  return Trimmed(network_printer_name);
}

bool CanOpenPort(const std::wstring& candidate) noexcept {
  const std::wstring path = L"\\\\.\\" + candidate;
  // Share mode 0 asks for exclusive access, so the open fails while another program holds the
  // port. The handle is closed again when port leaves scope.
  win::ScopedFileHandle port(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  return port.IsValid();
}

std::vector<int> MarkPortAvailability(const std::vector<std::wstring>& entry_texts,
                                      bool serial_allowed, bool printer_allowed,
                                      std::wstring_view network_printer_name) noexcept {
  std::vector<int> marks;
  marks.reserve(entry_texts.size());
  for (const std::wstring& text : entry_texts) {
    // The kind is checked before a candidate is built, so a disallowed entry is marked without a
    // trial open.
    if (!Allowed(UpperCase(text), serial_allowed, printer_allowed)) {
      marks.push_back(kMarkNotAllowed);
      continue;
    }
    const std::wstring candidate =
        PortCandidate(text, serial_allowed, printer_allowed, network_printer_name);
    // An allowed entry with an empty candidate is marked unavailable without any open. For
    // example, a printer entry whose network printer name is only blanks trims to empty.
    marks.push_back(!candidate.empty() && CanOpenPort(candidate) ? kMarkFree : kMarkUnavailable);
  }
  return marks;
}

}  // namespace termblank
