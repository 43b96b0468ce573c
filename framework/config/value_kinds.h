// The kinds of values that callers test for, and reading a value as text or object by its
// kind: by value, by reference or inside a referenced variant alike.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace config {

// The host's 8-bit text type: not an OLE type, so the headers do not name it. Its pointer
// field addresses the characters of a host-layout string (see automation/host_string.h); the
// string belongs to the host.
constexpr VARTYPE kVtHostString = 0x0100;

// Variant type without the by-reference bit, currency as double, near-integral doubles as
// integer.
VARTYPE ValueKind(const VARIANT& value);
// Variant type without the by-reference bit, currency as double.
VARTYPE PlainVarType(const VARIANT& value);
bool IsValueKind(const VARIANT& value, std::initializer_list<VARTYPE> kinds);

// The text of an automation text value; none for anything else (the host's 8-bit text
// included: its reading belongs to the host-string unit).
std::optional<std::wstring> TextIfText(const VARIANT& value);

}  // namespace config
