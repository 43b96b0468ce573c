// Port numbers and bare port names from display names.
#include "framework/ports/port_names.h"

#include <algorithm>
#include <charconv>

namespace ports {
namespace {

constexpr std::wstring_view kPortMarker = L"(COM";
// Only so much of the text after the marker is looked at.
constexpr size_t kMaxNumberText = 260;

// Where the marker starts, ignoring the case of the Latin letters only: a case mapping of the
// whole name under a locale could change its length and move every position after it.
size_t FindPortMarker(std::wstring_view name) {
  auto same = [](wchar_t a, wchar_t b) {
    if (a >= L'a' && a <= L'z') a = static_cast<wchar_t>(a - L'a' + L'A');
    return a == b;
  };
  auto it = std::search(name.begin(), name.end(), kPortMarker.begin(), kPortMarker.end(), same);
  return it == name.end() ? std::wstring_view::npos : static_cast<size_t>(it - name.begin());
}

// A whole decimal integer with an optional sign that fits 32 bits, or -1.
int32_t DecimalOrMinusOne(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) {
    if (c > 0x7F) return -1;
    narrow.push_back(static_cast<char>(c));
  }
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  // from_chars takes a minus sign but not a plus, and nothing else around the digits.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return -1;
  }
  int32_t value = 0;
  auto [end, error] = std::from_chars(first, last, value, 10);
  if (error != std::errc() || end != last || first == last) return -1;
  return value;
}

}  // namespace

int32_t PortNumberFromName(std::wstring_view name) {
  const size_t marker = FindPortMarker(name);
  if (marker == std::wstring_view::npos) return -1;
  std::wstring_view rest = name.substr(marker + kPortMarker.size(), kMaxNumberText);
  if (rest.empty()) return -1;
  // A parenthesis right after the marker ("(COM)") is kept, so the text is no number.
  const size_t close = rest.find(L')');
  if (close != std::wstring_view::npos && close >= 1) rest = rest.substr(0, close);
  return DecimalOrMinusOne(rest);
}

std::wstring PortNameWithoutNumber(std::wstring_view name) {
  return std::wstring(name.substr(0, FindPortMarker(name)));
}

}  // namespace ports
