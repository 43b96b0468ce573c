// The floors' way of calling a dispatch object: identifiers asked for once, beside the
// framework's wrapper, so that a floor pays for nothing but the component's own work.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace bench {

// DISPID_UNKNOWN when the object has no member of that name.
inline DISPID IdOf(IDispatch* object, const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

}  // namespace bench
