// Message templates and the raise operations by code.
#include "framework/services/exceptions.h"

namespace services {
namespace {

// Inclusive bounds: codes 20000 to 21999 take their template from the catalogue.
constexpr int32_t kFirstCatalogueCode = 20000;
constexpr int32_t kLastCatalogueCode = 21999;

// The standard formatting error: the template and the arguments do not fit together.
[[noreturn]] void RaiseFormatError(std::wstring_view pattern) {
  RaisePlain(L"Format '" + std::wstring(pattern) + L"' invalid or incompatible with argument");
}

}  // namespace

// One pass over the pattern, taking the arguments in order; arguments left over are ignored.
// Example: "%s on COM%d" with {L"Port", 3} gives "Port on COM3".
std::wstring FormatTemplate(std::wstring_view pattern, const std::vector<FormatArg>& args) {
  std::wstring out;
  out.reserve(pattern.size());
  size_t next_arg = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    wchar_t c = pattern[i];
    if (c != L'%') {
      out += c;
      continue;
    }
    // A lone % at the end of the pattern has no kind letter after it, so it raises the formatting
    // error.
    if (++i == pattern.size()) RaiseFormatError(pattern);
    wchar_t kind = pattern[i];
    if (kind == L'%') {
      out += L'%';
      continue;
    }
    // More placeholders than arguments raises the error rather than printing nothing.
    if (next_arg == args.size()) RaiseFormatError(pattern);
    const FormatArg& arg = args[next_arg++];
    // Upper and lower case letters are accepted alike; the argument's variant must hold the
    // matching type.
    if (kind == L's' || kind == L'S') {
      const auto* text = std::get_if<std::wstring>(&arg);
      if (!text) RaiseFormatError(pattern);
      out += *text;
    } else if (kind == L'd' || kind == L'D') {
      const auto* number = std::get_if<int32_t>(&arg);
      if (!number) RaiseFormatError(pattern);
      out += std::to_wstring(*number);
    } else {
      RaiseFormatError(pattern);
    }
  }
  return out;
}

// With a code outside the range and no arguments, the %s finds nothing to fill it, so a plain
// Exception is raised instead of ECodedException.
[[noreturn]] void RaiseError(int32_t code, const std::vector<FormatArg>& args) {
  // Outside the catalogue's range the first argument is the whole message.
  std::wstring pattern = code >= kFirstCatalogueCode && code <= kLastCatalogueCode
                             ? CatalogueText(code)
                             : std::wstring(L"%s");
  throw ECodedException(code, FormatTemplate(pattern, args));
}

[[noreturn]] void RaiseError(int32_t code, std::initializer_list<FormatArg> args) {
  RaiseError(code, std::vector<FormatArg>(args));
}

[[noreturn]] void RaiseErrorCode(int32_t code) { RaiseError(code, std::vector<FormatArg>()); }

}  // namespace services
