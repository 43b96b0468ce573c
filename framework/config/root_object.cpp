// The hidden window, the security blocks and the instance interface of the root object.
#include "framework/config/root_object.h"

#include <oleauto.h>

#include "framework/config/global_id.h"
#include "framework/services/error_boundary.h"
#include "framework/win/hresult_error.h"

namespace config {

const IID IID_IRootObjectLink = {
    0x7C2F5833, 0x8F25, 0x4298, {0xB7, 0xDE, 0xC8, 0xCB, 0xAF, 0xB8, 0x0F, 0x53}};
const IID IID_IRootObjectInstance = {
    0x0A1B06F1, 0xBFF2, 0x4B10, {0x9B, 0x5B, 0x15, 0x99, 0x37, 0xA1, 0xF3, 0x5B}};

namespace {

// One window class object serves every root object.
win::WindowClass root_window_class(L"TRootObjectWindow");

// System failures of the preparation are plain errors whose text names the call.
[[noreturn]] void RaiseSystemFailure(const wchar_t* call) {
  // The error code is read first, before the string operations below could change it.
  DWORD error = GetLastError();
  services::RaisePlain(std::wstring(call) + L"\r\n" + win::SystemMessage(error));
}

}  // namespace

// The blocks are zeroed. On a system that is not NT they stay zeroed, so nLength is 0 and there is
// no descriptor.
TRootObject::TRootObject()
    : SecurityAttributes_(std::make_unique<SECURITY_ATTRIBUTES>()),
      SecurityDescriptor_(std::make_unique<SECURITY_DESCRIPTOR>()) {
  *SecurityAttributes_ = {};
  *SecurityDescriptor_ = {};
  if (IsWinNT()) {
    SecurityAttributes_->nLength = sizeof(SECURITY_ATTRIBUTES);
    SecurityAttributes_->lpSecurityDescriptor = SecurityDescriptor_.get();
    SecurityAttributes_->bInheritHandle = FALSE;
    if (!InitializeSecurityDescriptor(SecurityDescriptor_.get(), SECURITY_DESCRIPTOR_REVISION))
      RaiseSystemFailure(L"InitializeSecurityDescriptor");
    // DACL-present TRUE with a null DACL grants every user full access, as the header describes.
    if (!SetSecurityDescriptorDacl(SecurityDescriptor_.get(), TRUE, nullptr, FALSE))
      RaiseSystemFailure(L"SetSecurityDescriptorDacl");
  }
  // A top-level window (never a child): it has no parent to live in.
  Create(root_window_class, WS_POPUP);
}

// Event support is dropped before the window is destroyed.
TRootObject::~TRootObject() {
  ReleaseEventSupport();
  Destroy();
}

void TRootObject::ReleaseEventSupport() noexcept { EventSupport.Reset(); }

void TRootObject::RaiseError(int32_t code,
                             std::initializer_list<services::FormatArg> args) const {
  services::RaiseError(code, args);
}

void TRootObject::RaiseErrorText(std::wstring_view text) const {
  // The text is passed as the only format argument of error 20000.
  services::RaiseError(20000, {std::wstring(text)});
}

void* TRootObject::InterfaceFor(REFIID iid) {
  // IUnknown is answered with the link, so both identifiers give the same pointer.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRootObjectLink))
    return static_cast<IRootObjectLink*>(&link_);
  return nullptr;
}

HRESULT TRootObject::QueryInterface(REFIID iid, void** out) noexcept try {
  if (!out) return E_POINTER;
  *out = InterfaceFor(iid);
  if (!*out) return E_NOINTERFACE;
  // On the base's own interfaces this AddRef does nothing, because the link ignores reference
  // counts.
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
} catch (...) {
  // A throwing InterfaceFor override leaves the out pointer null rather than set halfway.
  if (out) *out = nullptr;
  return services::FailureFromCurrentException();
}

win::ComPtr<IUnknown> TRootObject::GetInstance() {
  win::ComPtr<IUnknown> instance;
  // The base InterfaceFor does not answer this identifier, so the base always raises. Only an
  // override that answers it succeeds.
  if (FAILED(QueryInterface(IID_IRootObjectInstance, instance.PutVoid())))
    services::RaisePlain(L"Interface not supported");
  return instance;
}

void TRootObject::RegisterInstance() {
  win::ComPtr<IUnknown> instance;
  // When there is no instance, nothing is registered and no error is raised.
  if (FAILED(QueryInterface(IID_IRootObjectInstance, instance.PutVoid()))) return;
  // Neither the result nor the cookie is kept: the registration is the whole answer.
  DWORD cookie = 0;
  RegisterActiveObject(instance.Get(), IID_IRootObjectInstance, ACTIVEOBJECT_STRONG, &cookie);
}

LRESULT TRootObject::Message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Every WM_GETOBJECT triggers a registration. Returning 0 means the window supplies no
  // accessibility object of its own.
  if (message == WM_GETOBJECT) {
    RegisterInstance();
    return 0;
  }
  return win::MessageWindow::Message(message, wparam, lparam);
}

// The call is made only so that the exception is handled; its HRESULT is not used.
void TRootObject::OnException() noexcept { services::FailureFromCurrentException(); }

HRESULT __stdcall TRootObject::Link::QueryInterface(REFIID iid, void** out) noexcept {
  // The link forwards to its owner, so a query through the link sees the owner's full table,
  // overrides included.
  return owner->QueryInterface(iid, out);
}

HRESULT __stdcall TRootObject::Link::GetInstance(IUnknown** instance) noexcept try {
  if (!instance) return E_POINTER;
  *instance = nullptr;
  *instance = owner->GetInstance().Release();
  return S_OK;
} catch (...) {
  return services::FailureFromCurrentException();
}

}  // namespace config
