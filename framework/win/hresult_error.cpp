// Conversion of platform failure codes into coded errors.
#include "framework/win/hresult_error.h"

#include <oleauto.h>

#include <cstdio>

#include "framework/errors/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/scoped_bstr.h"

namespace win {

// FormatMessageW with FORMAT_MESSAGE_ALLOCATE_BUFFER allocates the text itself and writes its
// address into buffer, hence the cast of &buffer; it is released with LocalFree.
std::wstring SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  // System texts end in a line break, sometimes after a space; these are stripped so that the text
  // can sit mid-sentence.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return text;
}

[[noreturn]] void ThrowHresult(HRESULT hr, std::wstring_view what) {
  wchar_t code[16];
  // A failure code is negative; cast to unsigned it prints as eight digits.
  swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  std::wstring text(what);
  text += L": ";
  std::wstring sys = SystemMessage(static_cast<DWORD>(hr));
  // Without a system text the message reads "<what>: (0x...)".
  if (!sys.empty()) text += sys + L" ";
  text += L"(";
  text += code;
  text += L")";
  errors::RaiseText(text);
}

[[noreturn]] void ThrowLastError(std::wstring_view what) {
  // Read first, before any other call can overwrite the thread's last error.
  DWORD err = GetLastError();
  ThrowHresult(HRESULT_FROM_WIN32(err), what);
}

[[noreturn]] void ThrowText(std::wstring_view text) { errors::RaiseText(text); }

std::wstring TakeErrorInfoDescription() {
  ComPtr<IErrorInfo> info;
  ScopedBstr description;
  // GetErrorInfo answers S_FALSE when there is no object; the description then stays null and
  // reads as empty.
  if (GetErrorInfo(0, info.Put()) == S_OK && info) info->GetDescription(description.Put());
  return description.Text();
}

}  // namespace win
