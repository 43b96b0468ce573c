// Typed constructors of the VARIANT wrapper.
#include "framework/win/scoped_variant.h"

#include "framework/errors/exceptions.h"
#include "framework/win/hresult_error.h"

namespace win {

// Each typed constructor starts from an Empty variant and sets the type tag and its matching union
// member. The result is moved out, so the caller's wrapper becomes the owner.
ScopedVariant ScopedVariant::FromInt(LONG value) {
  ScopedVariant v;
  v.var_.vt = VT_I4;
  v.var_.lVal = value;
  return v;
}

ScopedVariant ScopedVariant::FromDouble(double value) {
  ScopedVariant v;
  v.var_.vt = VT_R8;
  v.var_.dblVal = value;
  return v;
}

ScopedVariant ScopedVariant::FromBool(bool value) {
  ScopedVariant v;
  v.var_.vt = VT_BOOL;
  v.var_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

ScopedVariant ScopedVariant::FromText(std::wstring_view text) {
  ScopedVariant v;
  // The counted allocation copies exactly text.size() characters, embedded NUL characters
  // included.
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // On failure v is still Empty, so its destructor frees nothing while the error propagates.
  if (!b) ThrowHresult(E_OUTOFMEMORY, L"SysAllocStringLen");
  v.var_.vt = VT_BSTR;
  v.var_.bstrVal = b;
  return v;
}

ScopedVariant ScopedVariant::FromDispatch(IDispatch* object) {
  ScopedVariant v;
  v.var_.vt = VT_DISPATCH;
  v.var_.pdispVal = object;
  // VariantClear releases this added reference when the wrapper is destroyed, so the caller keeps
  // its own reference untouched.
  if (object) object->AddRef();
  return v;
}

ScopedVariant ScopedVariant::FromUnknown(IUnknown* object) {
  ScopedVariant v;
  v.var_.vt = VT_UNKNOWN;
  v.var_.punkVal = object;
  if (object) object->AddRef();
  return v;
}

ScopedVariant ScopedVariant::CopyOf(const VARIANT& value) {
  ScopedVariant v;
  HRESULT hr = VariantCopy(&v.var_, const_cast<VARIANT*>(&value));
  if (FAILED(hr)) ThrowHresult(hr, L"VariantCopy");
  return v;
}

const VARIANT* ReferencedVariant(const VARIANT& value) noexcept {
  // Only the exact tag VT_VARIANT | VT_BYREF counts. A by-reference value of any other type gives
  // null, and so does a reference with a null target.
  return value.vt == (VT_VARIANT | VT_BYREF) ? value.pvarVal : nullptr;
}

VARIANT* ReferencedVariant(VARIANT& value) noexcept {
  return value.vt == (VT_VARIANT | VT_BYREF) ? value.pvarVal : nullptr;
}

const VARIANT& Unwrapped(const VARIANT& value) noexcept {
  const VARIANT* referenced = ReferencedVariant(value);
  return referenced ? *referenced : value;
}

// The switch reads the value after one level of unwrapping. An object inside a referenced variant
// is found, but a referenced variant that itself refers further gives null.
IUnknown* ObjectOf(const VARIANT& value) noexcept {
  const VARIANT& v = Unwrapped(value);
  switch (v.vt) {
    case VT_DISPATCH:
      return v.pdispVal;
    case VT_DISPATCH | VT_BYREF:
      // A by-reference slot may be null, so it is checked before being read.
      return v.ppdispVal ? *v.ppdispVal : nullptr;
    case VT_UNKNOWN:
      return v.punkVal;
    case VT_UNKNOWN | VT_BYREF:
      return v.ppunkVal ? *v.ppunkVal : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace win
