// Construction of the module's exception types and the two raise operations without a template.
#include "framework/errors/exceptions.h"

#include <windows.h>

namespace errors {

const char* Exception::what() const noexcept {
  try {
    if (what_.empty() && !message_.empty()) {
      // UTF-8 by the system's own converter: this ground sits below the text helpers.
      const int size = static_cast<int>(message_.size());
      const int n =
          WideCharToMultiByte(CP_UTF8, 0, message_.data(), size, nullptr, 0, nullptr, nullptr);
      std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
      if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, message_.data(), size, text.data(), n, nullptr, nullptr);
      what_ = std::move(text);
    }
    return what_.c_str();
  } catch (...) {
    return "Exception";
  }
}

ECodedException::ECodedException(int32_t code, std::wstring message)
    : Exception(std::move(message)), code_(code) {
  codes_.push_back(code);
}

[[noreturn]] void RaiseText(std::wstring_view text) {
  throw ECodedException(20000, std::wstring(text));
}

[[noreturn]] void RaisePlain(std::wstring_view text) { throw Exception(std::wstring(text)); }

}  // namespace errors
