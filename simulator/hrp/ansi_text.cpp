// Direct conversions between the callers' code page and UTF-8.
#include "simulator/hrp/ansi_text.h"

#include <windows.h>

#include <cstring>

#include "framework/win/text.h"

namespace hrpsim {
namespace {

// UTF-8 of each byte from 0x80 up, for a code page of one byte a character (1251, 1252 ...);
// empty for others, which go through UTF-16.
struct HighBytes {
  bool single_byte = false;
  std::string utf8[128];
};

const HighBytes& HighBytesOfCodePage() {
  static const HighBytes table = [] {
    HighBytes t;
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return t;
    t.single_byte = true;
    for (int i = 0; i < 128; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      t.utf8[i] = win::WideToUtf8(win::AnsiToWide(std::string_view(&byte, 1)));
    }
    return t;
  }();
  return table;
}

}  // namespace

void AppendAnsiAsUtf8(std::string& out, const char* text) {
  const HighBytes& high = HighBytesOfCodePage();
  if (!high.single_byte) {
    out += win::WideToUtf8(win::AnsiToWide(text));
    return;
  }
  const char* plain = text;
  const char* at = text;
  for (; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte < 0x80) continue;
    out.append(plain, at - plain);
    out += high.utf8[byte - 0x80];
    plain = at + 1;
  }
  out.append(plain, at - plain);
}

void CopyUtf8AsAnsi(char* buffer, size_t limit, std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string converted;
  if (!ascii) {
    converted = win::WideToAnsi(win::Utf8ToWide(utf8));
    utf8 = converted;
  }
  const size_t length = utf8.size() < limit ? utf8.size() : limit;
  std::memcpy(buffer, utf8.data(), length);
  buffer[length] = '\0';
}

}  // namespace hrpsim
