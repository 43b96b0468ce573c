// UTF-8 output and value formatting of the host program.
#include "pluhost/lib/console.h"

#include <string>

#include "framework/config/value_kinds.h"

namespace pluhost {
namespace {

// Writes to the standard handle named by `which`. An empty text writes nothing, and the results of
// the writes are not checked.
void WriteUtf8(DWORD which, std::wstring_view text) {
  if (text.empty()) return;
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, which is how a terminal is told apart from
  // a pipe or a file.
  if (GetConsoleMode(handle, &mode)) {
    // A terminal: Wine's console takes UTF-16 and writes it in the terminal's own encoding,
    // whereas bytes would be read in the console's OEM code page.
    DWORD written = 0;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  // The first call only measures: with no buffer it returns the byte count, which sizes the string
  // for the second call.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                      nullptr, nullptr);
  // A pipe or file: raw UTF-8 bytes, passed through to Linux unchanged.
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void Print(std::wstring_view text) { WriteUtf8(STD_OUTPUT_HANDLE, text); }

// The newline goes as a second write, so a line reaches the handle in two pieces.
void PrintLine(std::wstring_view text) {
  Print(text);
  Print(L"\n");
}

void PrintError(std::wstring_view text) {
  WriteUtf8(STD_ERROR_HANDLE, text);
  WriteUtf8(STD_ERROR_HANDLE, L"\n");
}

// The base name comes from the type bits alone, and the array and by-reference flags are then
// added around it: VT_ARRAY|VT_I4 gives "Array of I4", and VT_BYREF|VT_BSTR gives "BSTR by
// reference". An unlisted type shows as its number, such as "vt17".
std::wstring TypeName(VARTYPE vt) {
  std::wstring base;
  switch (vt & VT_TYPEMASK) {
    case VT_EMPTY: base = L"Empty"; break;
    case VT_NULL: base = L"Null"; break;
    case VT_I2: base = L"I2"; break;
    case VT_I4: base = L"I4"; break;
    case VT_R4: base = L"R4"; break;
    case VT_R8: base = L"R8"; break;
    case VT_CY: base = L"CY"; break;
    case VT_DATE: base = L"Date"; break;
    case VT_BSTR: base = L"BSTR"; break;
    case VT_DISPATCH: base = L"Dispatch"; break;
    case VT_ERROR: base = L"Error"; break;
    case VT_BOOL: base = L"Bool"; break;
    case VT_VARIANT: base = L"Variant"; break;
    case VT_UNKNOWN: base = L"Unknown"; break;
    case VT_UI1: base = L"UI1"; break;
    case VT_UI2: base = L"UI2"; break;
    case config::kVtHostString: base = L"String8"; break;
    default: base = L"vt" + std::to_wstring(vt & VT_TYPEMASK); break;
  }
  if (vt & VT_ARRAY) base = L"Array of " + base;
  if (vt & VT_BYREF) base += L" by reference";
  return base;
}

std::wstring ValueText(const VARIANT& value) {
  // An object shows as "<object>" whether it is held directly or by reference.
  VARTYPE plain = value.vt & ~VT_BYREF;
  if (plain == VT_DISPATCH || plain == VT_UNKNOWN) return L"<object>";
  if (value.vt & VT_ARRAY) return L"<array>";
  if (value.vt == config::kVtHostString) {
    const char* text = static_cast<const char*>(value.byref);
    if (!text) return {};
    // With a length of -1 the count includes the terminator, so the text is n - 1 characters; an n
    // of 1 means an empty text, and the second call is skipped.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    return out;
  }
  // The text is built in a local VARIANT that is cleared after copying out. A value that fails to
  // convert is shown instead as its type name in angle brackets.
  VARIANT text;
  VariantInit(&text);
  // The host shows numbers as the module writes them: Russian conventions.
  if (FAILED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&value), 0x0419,
                                 VARIANT_NOUSEROVERRIDE | VARIANT_ALPHABOOL, VT_BSTR)))
    return L"<" + TypeName(value.vt) + L">";
  // A null BSTR gives an empty text; the length comes from SysStringLen, so embedded nulls are
  // kept.
  std::wstring out = text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : L"";
  VariantClear(&text);
  return out;
}

}  // namespace pluhost
