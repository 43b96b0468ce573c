// An owned VARIANT for the host program's own code, so that values the host keeps are freed once.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string_view>
#include <utility>

#include "framework/win/scoped_variant.h"

namespace pluhost {

// The VARIANT wrapper made copyable, as the host's values are copied into outcomes and
// tables. A copy that the platform refuses (the host's own 8-bit text, say) leaves Empty
// instead of failing, since the host only shows such values.
class HostVariant {
 public:
  HostVariant() = default;
  explicit HostVariant(const VARIANT& source) {
    VariantCopy(v_.Ptr(), const_cast<VARIANT*>(&source));
  }
  HostVariant(const HostVariant& other) : HostVariant(other.Get()) {}
  HostVariant(HostVariant&& other) noexcept = default;
  HostVariant& operator=(HostVariant other) noexcept {
    std::swap(v_, other.v_);
    return *this;
  }

  static HostVariant Int(int32_t value) { return HostVariant(win::ScopedVariant::FromInt(value)); }
  static HostVariant Double(double value) {
    return HostVariant(win::ScopedVariant::FromDouble(value));
  }
  static HostVariant Text(std::wstring_view text) {
    return HostVariant(win::ScopedVariant::FromText(text));
  }
  // Takes over the reference.
  static HostVariant Object(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return HostVariant(win::ScopedVariant::Adopt(v));
  }

  const VARIANT& Get() const { return v_.Get(); }
  VARIANT* Put() { return v_.Put(); }

 private:
  explicit HostVariant(win::ScopedVariant value) : v_(std::move(value)) {}

  win::ScopedVariant v_;
};

}  // namespace pluhost
