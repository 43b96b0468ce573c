// Late-bound calls through IDispatch with identifiers cached per kind of object.
#include "framework/win/dispatch.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/win/critical_section.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"

namespace win {

DispatchObject DispatchObject::FromVariant(const VARIANT& value) {
  IUnknown* unknown = ObjectOf(value);
  if (!unknown) ThrowText(L"Значение не является объектом");
  ComPtr<IDispatch> dispatch;
  HRESULT hr = unknown->QueryInterface(IID_IDispatch, dispatch.PutVoid());
  if (FAILED(hr)) ThrowHresult(hr, L"QueryInterface(IDispatch)");
  return DispatchObject(std::move(dispatch));
}

// The identifiers of one kind of object, for the life of the module: a document's nodes are
// wrapped afresh for every call that returns one, and each would otherwise ask for its member
// names again.
struct DispatchObject::SharedIds {
  std::unordered_map<std::wstring, DISPID, NameHash, std::equal_to<>> ids;
};

namespace {

// A kind of object: the class, told by its IDispatch table of operations, and the type that
// its type information describes. Two classes never share a kind, even with one type (their
// GetIDsOfNames may answer differently), nor does one class serving several types.
struct Kind {
  const void* operations;
  GUID type;
  bool operator<(const Kind& other) const {
    if (operations != other.operations) return operations < other.operations;
    return std::memcmp(&type, &other.type, sizeof(GUID)) < 0;
  }
};

// A class and the type information object it answered with. Components hand out one type
// information object per type, so a wrapper made afresh finds its kind by these two pointers
// without asking for the type's attributes (a copy on the heap each time). The entry keeps a
// reference to the type information so that its address is never reused for another type;
// that reference is never given back: the module may outlive the component's apartment.
struct KnownTypeInfo {
  const void* operations;
  ITypeInfo* type_info;
  DispatchObject::SharedIds* ids;
};

CriticalSection& KindsLock() {
  static CriticalSection lock;
  return lock;
}

std::map<Kind, std::unique_ptr<DispatchObject::SharedIds>>& Kinds() {
  static std::map<Kind, std::unique_ptr<DispatchObject::SharedIds>> kinds;
  return kinds;
}

std::vector<KnownTypeInfo>& KnownTypeInfos() {
  static std::vector<KnownTypeInfo> known;
  return known;
}

}  // namespace

DispatchObject::SharedIds* DispatchObject::Shared() {
  if (shared_looked_up_) return shared_;
  shared_looked_up_ = true;
  ComPtr<ITypeInfo> type_info;
  if (FAILED(object_->GetTypeInfo(0, LOCALE_USER_DEFAULT, type_info.Put())) || !type_info)
    return nullptr;
  const void* operations = *reinterpret_cast<void* const*>(object_.Get());
  {
    CriticalSectionGuard guard(KindsLock());
    for (const KnownTypeInfo& known : KnownTypeInfos()) {
      if (known.operations == operations && known.type_info == type_info.Get()) {
        shared_ = known.ids;
        return shared_;
      }
    }
  }
  TYPEATTR* attributes = nullptr;
  if (FAILED(type_info->GetTypeAttr(&attributes)) || !attributes) return nullptr;
  const Kind kind{operations, attributes->guid};
  type_info->ReleaseTypeAttr(attributes);
  CriticalSectionGuard guard(KindsLock());
  std::unique_ptr<SharedIds>& ids = Kinds()[kind];
  if (!ids) ids = std::make_unique<SharedIds>();
  shared_ = ids.get();
  // Only a few kinds meet a module; a component that made a type information object per
  // call would otherwise grow the list without end.
  constexpr size_t kMostKnownTypeInfos = 64;
  if (KnownTypeInfos().size() < kMostKnownTypeInfos) {
    KnownTypeInfos().push_back({operations, type_info.Release(), shared_});
  }
  return shared_;
}

DISPID DispatchObject::TryIdOf(std::wstring_view name) {
  if (!object_) ThrowText(L"Объект не создан");
  SharedIds* shared = Shared();
  if (shared) {
    CriticalSectionGuard guard(KindsLock());
    auto known = shared->ids.find(name);
    if (known != shared->ids.end()) return known->second;
  } else {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
  }
  std::wstring key(name);
  LPOLESTR names[] = {key.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return DISPID_UNKNOWN;
  if (shared) {
    CriticalSectionGuard guard(KindsLock());
    shared->ids.emplace(std::move(key), id);
  } else {
    ids_.emplace(std::move(key), id);
  }
  return id;
}

DISPID DispatchObject::IdOf(std::wstring_view name) {
  DISPID id = TryIdOf(name);
  if (id == DISPID_UNKNOWN) ThrowHresult(DISP_E_UNKNOWNNAME, std::wstring(name));
  return id;
}

ScopedVariant DispatchObject::Invoke(std::wstring_view name, WORD flags,
                                     std::initializer_list<VARIANT> args) {
  return InvokeId(IdOf(name), name, flags, args);
}

ScopedVariant DispatchObject::InvokeId(DISPID id, std::wstring_view name, WORD flags,
                                       std::initializer_list<VARIANT> args) {
  // Invoke takes the arguments last to first; the few that calls pass stay on the stack.
  constexpr size_t kOnStack = 8;
  VARIANT on_stack[kOnStack];
  std::vector<VARIANT> on_heap;
  VARIANT* reversed = on_stack;
  if (args.size() > kOnStack) {
    on_heap.resize(args.size());
    reversed = on_heap.data();
  }
  std::reverse_copy(args.begin(), args.end(), reversed);
  DISPPARAMS params = {};
  params.rgvarg = args.size() == 0 ? nullptr : reversed;
  params.cArgs = static_cast<UINT>(args.size());
  DISPID put_id = DISPID_PROPERTYPUT;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &put_id;
    params.cNamedArgs = 1;
  }
  ScopedVariant result;
  EXCEPINFO info = {};
  UINT arg_err = 0;
  HRESULT hr = object_->Invoke(
      id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
      (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? nullptr : result.Put(), &info,
      &arg_err);
  if (hr == DISP_E_EXCEPTION) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    ScopedBstr description = ScopedBstr::Adopt(info.bstrDescription);
    ScopedBstr source = ScopedBstr::Adopt(info.bstrSource);
    ScopedBstr help = ScopedBstr::Adopt(info.bstrHelpFile);
    std::wstring text = description.Text();
    if (!text.empty()) ThrowText(std::wstring(name) + L": " + text);
    hr = info.scode ? info.scode : hr;
  }
  if (FAILED(hr)) ThrowHresult(hr, name);
  return result;
}

ScopedVariant DispatchObject::Call(std::wstring_view name, std::initializer_list<VARIANT> args) {
  return Invoke(name, DISPATCH_METHOD, args);
}

ScopedVariant DispatchObject::GetProperty(std::wstring_view name,
                                          std::initializer_list<VARIANT> args) {
  return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

void DispatchObject::PutProperty(std::wstring_view name, const VARIANT& value) {
  Invoke(name, DISPATCH_PROPERTYPUT, {value});
}

namespace {
DispatchObject ObjectOf(ScopedVariant&& v) {
  if (v.Type() == VT_EMPTY || v.Type() == VT_NULL) return DispatchObject();
  if ((v.Type() == VT_DISPATCH && !v.Get().pdispVal) ||
      (v.Type() == VT_UNKNOWN && !v.Get().punkVal))
    return DispatchObject();
  // A returned automation object is taken over with the reference the result holds, with no
  // second query for the interface it already is.
  if (v.Type() == VT_DISPATCH)
    return DispatchObject(ComPtr<IDispatch>::Adopt(v.Release().pdispVal));
  return DispatchObject::FromVariant(v.Get());
}
}  // namespace

DispatchObject DispatchObject::CallObject(std::wstring_view name,
                                          std::initializer_list<VARIANT> args) {
  return ObjectOf(Call(name, args));
}

DispatchObject DispatchObject::GetObject(std::wstring_view name,
                                         std::initializer_list<VARIANT> args) {
  return ObjectOf(GetProperty(name, args));
}

VARIANT ArgText(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

VARIANT ArgInt(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT ArgBool(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT ArgDispatch(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}

}  // namespace win
