// The coded errors of the catalogue: raising them by code with a filled template.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/errors/exceptions.h"

namespace services {

// The exception types live one floor down, where the platform wrappers raise them too; the
// services speak of them by these names.
using errors::ECodedException;
using errors::EHardwareEquipmentException;
using errors::Exception;
using errors::RaisePlain;
using errors::RaiseText;
using errors::TCodeArray;

// One typed argument of a message template: a text for %s, an integer for %d.
using FormatArg = std::variant<std::wstring, int32_t>;

// The template of a code in the user's interface language (see the catalogue).
std::wstring CatalogueText(int32_t code);

// Fills a printf-like template (%s, %d, %%) with typed arguments. A placeholder without an
// argument or of the wrong kind raises a plain Exception, the standard formatting error.
std::wstring FormatTemplate(std::wstring_view pattern, const std::vector<FormatArg>& args);

// Raises ECodedException with the code and the formatted message; never returns.
[[noreturn]] void RaiseError(int32_t code, std::initializer_list<FormatArg> args);
[[noreturn]] void RaiseError(int32_t code, const std::vector<FormatArg>& args);
[[noreturn]] void RaiseErrorCode(int32_t code);

}  // namespace services
