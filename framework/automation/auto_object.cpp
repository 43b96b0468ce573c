// The member table, the two dispatch modes and the argument helpers of TBaseAutoObject.
#include "framework/automation/auto_object.h"

#include <memory>

#include "framework/automation/argument_values.h"
#include "framework/automation/params.h"
#include "framework/config/formats.h"
#include "framework/config/name_compare.h"
#include "framework/config/value_kinds.h"
#include "framework/services/error_boundary.h"
#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"

namespace automation {

namespace {

// For example, "getValue" becomes "GETVALUE" in the loop; a name with any character at or above
// 0x80 is redone whole by LCMapStringW.
std::wstring UpperCased(std::wstring_view name) {
  if (name.empty()) return std::wstring();
  std::wstring out(name);
  // Every object registers its members anew, and their names are mostly plain Latin: those
  // letters upper-case alike under every locale (only linguistic casing, which is not asked
  // for, treats them otherwise), and the system call would cost more than the object.
  bool ascii = true;
  for (wchar_t& c : out) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (ascii) return out;
  // The loop may already have changed letters before the non-ASCII one, so the name is restored
  // first; LCMapStringW writes into a buffer of the name's own length.
  out.assign(name);
  LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
               out.data(), static_cast<int>(out.size()));
  return out;
}

std::wstring NotFoundText(const std::wstring& name, WORD flags) {
  return L"Метод/Свойство [" + name + L"] не обнаружено. Флаг:" + std::to_wstring(flags);
}

// The class name of the current exception, as the exception-information source.
std::wstring CurrentExceptionClass() noexcept {
  // Rethrowing needs a current exception, so this runs only inside a catch handler. The handlers
  // are tried in order, so the first named class that matches wins.
  try {
    throw;
  } catch (const services::EHardwareEquipmentException&) {
    return L"EHardwareEquipmentException";
  } catch (const services::ECodedException&) {
    return L"ECodedException";
  } catch (...) {
    return L"Exception";
  }
}

// Every exception that leaves a dispatch call arrives as DISP_E_EXCEPTION with scode 1000,
// the message as description and the exception's class as source.
HRESULT DispatchFailure(EXCEPINFO* exception, SCODE scode, const std::wstring& description,
                        const std::wstring& source) noexcept {
  // With no EXCEPINFO, the caller gets only DISP_E_EXCEPTION.
  if (exception) {
    *exception = {};
    exception->scode = scode;
    exception->bstrDescription =
        SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    exception->bstrSource = SysAllocStringLen(source.data(), static_cast<UINT>(source.size()));
  }
  return DISP_E_EXCEPTION;
}

constexpr SCODE kExceptionScode = 1000;

HRESULT FailureFromCurrentException(EXCEPINFO* exception) noexcept {
  return DispatchFailure(exception, kExceptionScode, services::CurrentExceptionMessage(),
                         CurrentExceptionClass());
}

void CopyInto(VARIANT* place, VARIANT& value) {
  // A null place (no result asked for) leaves the value with the caller.
  if (!place) return;
  // The caller's result place starts Empty; anything left in it would leak otherwise.
  ReplaceValue(*place, win::ScopedVariant::Adopt(value));
  VariantInit(&value);
}

std::wstring VariantText(const VARIANT& value) {
  return config::TextIfText(value).value_or(std::wstring());
}

void Append(std::vector<TMethod>& members, TMethod member) {
  // The count is checked before anything is stored, so the table never holds more than kMaxMembers
  // entries.
  if (members.size() >= TBaseAutoObject::kMaxMembers)
    services::RaisePlain(L"Массив имен заполнен.");
  // Names are stored upper-case; the parameter-block dispatch compares upper-cased names exactly.
  member.Name = UpperCased(member.Name);
  members.push_back(std::move(member));
}

// Destroys a block through its class table when the scope ends.
struct BlockDeleter {
  void operator()(TParams* block) const noexcept { DestroyParams(block); }
};
using BlockPtr = std::unique_ptr<TParams, BlockDeleter>;

}  // namespace

TBaseAutoObject::TBaseAutoObject(win::ComPtr<ITypeInfo> type_info, std::wstring class_name)
    : type_info_(std::move(type_info)), class_name_(std::move(class_name)) {}

TSharedMembers::TSharedMembers(void (*registration)(TSharedMembers& members))
    : index_(LOCALE_USER_DEFAULT) {
  // Registration fills members_ first. The index is built after it, keyed on each upper-cased name
  // with its position as the dispatch identifier.
  registration(*this);
  for (size_t i = 0; i < members_.size(); ++i)
    index_.Add(members_[i].Name, static_cast<int32_t>(i));
}

void TSharedMembers::Add(TMethod member) { Append(members_, std::move(member)); }

void TSharedMembers::AddMethod(std::wstring_view name, int16_t param_count, THandler handler) {
  Add(TMethod{std::wstring(name), param_count, true, std::move(handler), THandler()});
}

void TSharedMembers::AddProperty(std::wstring_view name, THandler getter, THandler setter) {
  Add(TMethod{std::wstring(name), 0, false, std::move(getter), std::move(setter)});
}

void TBaseAutoObject::Initialize() {
  name_list_.clear();
  members_.clear();
  // The mode is decided before any member is registered; with a shared table, the object registers
  // nothing of its own.
  direct_ = DirectDispatch();
  shared_ = SharedMembers();
  if (shared_) return;
  members_.reserve(kMaxMembers);
  RegisterMembers();
}

void TBaseAutoObject::AddMember(TMethod member) { Append(members_, std::move(member)); }

void TBaseAutoObject::AddMethod(std::wstring_view name, int16_t param_count, THandler handler) {
  AddMember(TMethod{std::wstring(name), param_count, true, std::move(handler), THandler()});
}

void TBaseAutoObject::AddProperty(std::wstring_view name, THandler getter, THandler setter) {
  AddMember(TMethod{std::wstring(name), 0, false, std::move(getter), std::move(setter)});
}

int TBaseAutoObject::ArgCount(const DISPPARAMS* args) {
  return args ? static_cast<int>(args->cArgs) : 0;
}

win::ScopedVariant TBaseAutoObject::GetArg(const DISPPARAMS* args, int index) {
  int count = ArgCount(args);
  if (index < 0 || index >= count) RaiseIndexError(L"Get", index, count);
  // Arguments arrive last first: with three arguments, index 0 reads rgvarg[2].
  const VARIANT& arg = args->rgvarg[count - 1 - index];
  // A by-reference variant without a target reads as Empty.
  if (arg.vt == (VT_VARIANT | VT_BYREF) && !arg.pvarVal) return win::ScopedVariant();
  // The value is copied, so the caller's argument stays as it was.
  return win::ScopedVariant::CopyOf(win::Unwrapped(arg));
}

void TBaseAutoObject::SetArg(DISPPARAMS* args, int index, const VARIANT& value) {
  int count = ArgCount(args);
  if (index < 0 || index >= count) RaiseIndexError(L"Set", index, count);
  VARIANT& arg = args->rgvarg[count - 1 - index];
  // A by-value argument succeeds without a write; only a null reference or an unsupported
  // referenced type raises.
  if (!WriteThroughReference(arg, value, L"SetArg"))
    services::RaisePlain(L"Неподдерживаемый тип параметра.");
}

HRESULT TBaseAutoObject::GetTypeInfoCount(UINT* count) noexcept {
  if (!count) return E_POINTER;
  *count = type_info_ ? 1 : 0;
  return S_OK;
}

HRESULT TBaseAutoObject::GetTypeInfo(UINT index, ITypeInfo** info) noexcept {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0 || !type_info_) return DISP_E_BADINDEX;
  *info = win::ComPtr<ITypeInfo>(type_info_).Release();
  return S_OK;
}

HRESULT TBaseAutoObject::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) noexcept try {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  // Named arguments are never looked at: only the member's name is resolved.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  std::wstring_view name = names[0] ? names[0] : L"";
  // With a shared table, the index lookup finds the identifier, and DISPID_UNKNOWN becomes
  // E_NOTIMPL.
  if (direct_ && shared_) {
    ids[0] = shared_->Find(name);
    return ids[0] == DISPID_UNKNOWN ? E_NOTIMPL : S_OK;
  }
  if (direct_) {
    // Direct mode without a shared table searches the members in order; the identifier is the
    // member's position.
    for (size_t i = 0; i < members_.size(); ++i) {
      if (config::SameName(name, members_[i].Name)) {
        ids[0] = static_cast<DISPID>(i);
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return E_NOTIMPL;
  }
  // In parameter-block mode every name gets an identifier, a new name being appended at the next
  // position; whether the member exists is decided only in InvokeParams.
  for (size_t i = 0; i < name_list_.size(); ++i) {
    if (config::SameName(name, name_list_[i])) {
      ids[0] = static_cast<DISPID>(i);
      return S_OK;
    }
  }
  name_list_.emplace_back(name);
  ids[0] = static_cast<DISPID>(name_list_.size() - 1);
  return S_OK;
} catch (...) {
  // Any exception here, such as one from growing the name list, reports E_OUTOFMEMORY.
  return E_OUTOFMEMORY;
}

HRESULT TBaseAutoObject::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception) noexcept {
  // In direct mode the identifier indexes Members(), otherwise name_list_; a negative or too large
  // identifier fails before any dispatch.
  size_t known = direct_ ? Members().size() : name_list_.size();
  if (id < 0 || static_cast<size_t>(id) >= known) return DISP_E_MEMBERNOTFOUND;
  // InvokeParams catches its own exceptions; the direct path is wrapped here, so no exception
  // leaves the noexcept Invoke.
  if (!direct_) return InvokeParams(id, flags, params, result, exception);
  try {
    InvokeDirect(id, flags, params, result);
    return S_OK;
  } catch (...) {
    return FailureFromCurrentException(exception);
  }
}

void TBaseAutoObject::InvokeDirect(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  const TMethod& member = Members()[id];
  TCallArgs args{params, nullptr, this};
  win::ScopedVariant value;
  switch (flags) {
    case DISPATCH_METHOD:
    case DISPATCH_METHOD | DISPATCH_PROPERTYGET:
      // A ParamCount of 0 accepts any number of arguments; for example, ParamCount 2 with three
      // arguments raises.
      if (member.IsMethod && member.ParamCount > 0 && ArgCount(params) != member.ParamCount)
        services::RaisePlain(L"Неверное число параметров для [" + member.Name + L"]");
      // A write-only property read through a method call has nothing to call.
      if (!member.Getter)
        services::RaisePlain(L"Свойство недоступно для чтения [" + member.Name + L"]");
      member.Getter(args, *value.Ptr());
      CopyInto(result, *value.Ptr());
      return;
    case DISPATCH_PROPERTYGET:
      // A property read of a method breaks out to the not-found error below.
      if (member.IsMethod) break;
      if (!member.Getter)
        services::RaisePlain(L"Свойство недоступно для чтения [" + member.Name + L"]");
      member.Getter(args, *value.Ptr());
      CopyInto(result, *value.Ptr());
      return;
    case DISPATCH_PROPERTYPUT:
    case DISPATCH_PROPERTYPUTREF:
    case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF:
      // Assigning to a method breaks out to the same not-found error.
      if (member.IsMethod) break;
      if (!member.Setter)
        services::RaisePlain(L"Свойство недоступно для записи [" + member.Name + L"]");
      member.Setter(args, *value.Ptr());
      return;
    default:
      break;
  }
  services::RaisePlain(NotFoundText(member.Name, flags));
}

// The code goes with the flag: Invoke makes the caller's error flag follow the code, and a
// failure without one would reach the caller as a success.
void TBaseAutoObject::SetBlockError(TParams& block, const std::wstring& description) const {
  block.SetCode(20000);
  // The source names this object's class and the description holds the message, each replacing
  // what the block held.
  win::ScopedVariant source = win::ScopedVariant::FromText(class_name_);
  win::ScopedVariant text = win::ScopedVariant::FromText(description);
  VariantClear(&block.Source);
  block.Source = source.Release();
  VariantClear(&block.Description);
  block.Description = text.Release();
}

HRESULT TBaseAutoObject::InvokeParams(DISPID id, WORD flags, DISPPARAMS* params,
                                      VARIANT* result, EXCEPINFO* exception) {
  try {
    std::wstring name = UpperCased(name_list_[id]);
    DISPPARAMS none = {};
    DISPPARAMS* record = params ? params : &none;

    // A: the caller's record, attached.
    BlockPtr a(NewParams());
    a->Attach(record);
    // The name is upper-cased, as registered names are, so DispatchParams can compare exactly.
    a->SetOwnName(name);
    a->Flags = flags;
    a->Result = result;

    // B: the arguments in call order, by-reference variants replaced by what they refer to.
    BlockPtr b(NewParams());
    b->CreateStorage();
    b->Clear();
    // A by-reference variant is added as the value it refers to; any other argument is read
    // through A, and its result is adopted and freed after the add.
    for (int i = 0; i < a->Count(); ++i) {
      const VARIANT& arg = record->rgvarg[a->Count() - 1 - i];
      if (const VARIANT* referenced = win::ReferencedVariant(arg)) {
        b->Add(*referenced);
      } else {
        win::ScopedVariant value = win::ScopedVariant::Adopt(a->Get(i));
        b->Add(value.Get());
      }
    }
    b->SetOwnName(name);
    b->Flags = flags;
    b->Result = result;
    // Handlers see only B; the caller's record stays untouched until the copying back below.
    DispatchParams(*b);

    // The error flag, description, source and code move to A so that they reach the caller.
    a->Error = b->Error;
    VariantCopy(&a->Description, &b->Description);
    VariantCopy(&a->Source, &b->Source);
    a->SetCode(b->Code);

    // Argument values go back in call order, up to the shorter of the two counts. A referenced
    // variant receives a copy; any other argument goes through A's Set.
    for (int i = 0; i < b->Count() && i < a->Count(); ++i) {
      win::ScopedVariant value = win::ScopedVariant::Adopt(b->Get(i));
      VARIANT& arg = record->rgvarg[a->Count() - 1 - i];
      if (VARIANT* referenced = win::ReferencedVariant(arg)) {
        ReplaceValue(*referenced, win::ScopedVariant::CopyOf(value.Get()));
      } else {
        a->Set(i, value.Get());
      }
    }

    // The block's code becomes the scode; for example, the 20000 set by SetBlockError reaches the
    // caller in EXCEPINFO.
    if (a->Error)
      return DispatchFailure(exception, a->Code, VariantText(a->Description),
                             VariantText(a->Source));
    return S_OK;
  } catch (...) {
    return FailureFromCurrentException(exception);
  }
}

void TBaseAutoObject::DispatchParams(TParams& block) {
  std::wstring name = block.NameText();
  TCallArgs args{nullptr, &block, this};
  bool matched = false;
  for (const TMethod& member : Members()) {
    // Both names are upper-cased, so the exact comparison matches whatever case the caller used.
    if (member.Name != name) continue;
    win::ScopedVariant value;
    switch (block.Flags) {
      // A method call stops at the first member with the name, whether it succeeds or fails.
      case DISPATCH_METHOD:
      case DISPATCH_METHOD | DISPATCH_PROPERTYGET:
        if (member.IsMethod && member.ParamCount > 0 && block.Count() != member.ParamCount) {
          SetBlockError(block, L"Неверное число параметров для [" + member.Name + L"]");
          return;
        }
        if (!member.Getter) {
          SetBlockError(block, L"Свойство недоступно для чтения [" + member.Name + L"]");
          return;
        }
        member.Getter(args, *value.Ptr());
        CopyInto(block.Result, *value.Ptr());
        return;
      case DISPATCH_PROPERTYGET:
        // A method of the same name is skipped, so a property further on can still match.
        if (member.IsMethod) continue;
        matched = true;
        if (!member.Getter) {
          SetBlockError(block, L"Свойство недоступно для чтения [" + member.Name + L"]");
          return;
        }
        member.Getter(args, *value.Ptr());
        CopyInto(block.Result, *value.Ptr());
        // break leaves only the switch: the loop goes on, so every property with this name is read
        // or written.
        break;
      case DISPATCH_PROPERTYPUT:
      case DISPATCH_PROPERTYPUTREF:
      case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF:
        if (member.IsMethod) continue;
        matched = true;
        if (!member.Setter) {
          SetBlockError(block, L"Свойство недоступно для записи [" + member.Name + L"]");
          return;
        }
        member.Setter(args, *value.Ptr());
        break;
      default:
        break;
    }
  }
  // When nothing matched, UnknownMember gets the block first; if it returns false, the not-found
  // error is set on the block.
  if (matched || UnknownMember(block)) return;
  SetBlockError(block, NotFoundText(name, block.Flags));
}

}  // namespace automation
