// The module's exception types, on the ground that both the platform wrappers and the
// services stand on: the wrappers raise them, the services add the catalogue's coded errors
// and convert them at the boundaries. Nothing here depends on any other folder.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace errors {

// A failure with a UTF-16 message (and a help context that stays 0). Everything the module
// raises on purpose derives from it; foreign exceptions (std::bad_alloc and the like) are
// converted at the module's boundaries as well.
class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& Message() const { return message_; }
  int HelpContext() const { return 0; }
  const char* what() const noexcept override;

 private:
  std::wstring message_;
  mutable std::string what_;
};

using TCodeArray = std::vector<int32_t>;

class ECodedException : public Exception {
 public:
  ECodedException(int32_t code, std::wstring message);
  int32_t Code() const { return code_; }
  const TCodeArray& Codes() const { return codes_; }

 private:
  int32_t code_;
  TCodeArray codes_;
};

// Raised for failures that a device reports, with the device's own code and text.
class EHardwareEquipmentException : public ECodedException {
 public:
  using ECodedException::ECodedException;
};

// Code 20000 with the text as the complete message.
[[noreturn]] void RaiseText(std::wstring_view text);
// A plain (uncoded) exception with the text as its message.
[[noreturn]] void RaisePlain(std::wstring_view text);

}  // namespace errors
