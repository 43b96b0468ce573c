// Copies, conversions and by-reference writes of call argument values.
#include "framework/automation/argument_values.h"

#include <string>

#include "framework/automation/host_string.h"
#include "framework/config/formats.h"
#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"

namespace automation {

void EmptyValue(VARIANT& value) noexcept {
  // VariantInit only resets the type, leaving the host's pointer untouched.
  if (value.vt == kVtHostString) {
    VariantInit(&value);
    return;
  }
  win::ScopedVariant::Adopt(value);  // frees it
  VariantInit(&value);
}

void ReplaceValue(VARIANT& slot, win::ScopedVariant value) noexcept {
  // The old value goes first, so a host string in the slot is dropped rather than freed.
  EmptyValue(slot);
  slot = value.Release();
}

win::ScopedVariant OwnedCopy(const VARIANT& value) {
  // Host text is read into a new BSTR; every other type is copied by CopyOf.
  if (value.vt == kVtHostString) return win::ScopedVariant::FromText(HostStringText(value.pcVal));
  return win::ScopedVariant::CopyOf(value);
}

win::ScopedVariant ConvertedValue(const VARIANT& value, VARTYPE type, const wchar_t* what) {
  return config::Converted(OwnedCopy(value).Get(), type, what);
}

bool WriteThroughReference(VARIANT& target, const VARIANT& value, const wchar_t* what) {
  if (!(target.vt & VT_BYREF)) return true;
  // A by-reference argument with a null pointer writes nothing.
  if (!target.byref) return false;
  // The mask 0x3FFF clears the by-reference and reserved bits but keeps the array and vector bits,
  // so a referenced array reaches default and returns false.
  switch (target.vt & 0x3FFF) {
    case VT_I4:
      *target.plVal = ConvertedValue(value, VT_I4, what).Get().lVal;
      return true;
    case VT_R8:
      *target.pdblVal = ConvertedValue(value, VT_R8, what).Get().dblVal;
      return true;
    case VT_BSTR: {
      // The conversion happens first, so a failed one raises before the caller's old text is
      // touched.
      win::ScopedVariant text = ConvertedValue(value, VT_BSTR, what);
      // An in-out text argument: the callee frees the old string when it replaces it.
      win::ScopedBstr old = win::ScopedBstr::Adopt(*target.pbstrVal);
      *target.pbstrVal = text.Release().bstrVal;
      return true;
    }
    case VT_VARIANT:
      ReplaceValue(*target.pvarVal, OwnedCopy(value));
      return true;
    default:
      return false;
  }
}

[[noreturn]] void RaiseIndexError(const wchar_t* operation, int index, int count) {
  services::RaiseText(std::wstring(L"Неверный индекс (") + operation + L") Index=" +
                      std::to_wstring(index) + L" Count=" + std::to_wstring(count));
}

}  // namespace automation
