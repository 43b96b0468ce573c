// The plug-in object's life, its name lookups and the way handlers reach it and their device.
#include "framework/core/base_dll_obj.h"

#include <atomic>

#include "framework/automation/host_objects.h"
#include "framework/automation/identifiers.h"
#include "framework/automation/params.h"
#include "framework/config/name_compare.h"
#include "framework/core/call_entry.h"
#include "framework/services/exceptions.h"
#include "framework/services/plugin_state_lock.h"
#include "framework/services/version_info.h"

namespace core {

namespace {

// One plug-in object per module; handlers recognise it by address.
std::atomic<TBaseDllObj*> live_object{nullptr};

// The guarded call and the call entry both arrive here: every named call of the host holds
// the plug-in's state lock for its whole run.
bool DispatchToLiveObject(automation::TParams* block, void* caller) {
  services::PluginStateGuard guard;
  TBaseDllObj* object = live_object.load();
  if (!object) RaiseNoCallHandler();
  return object->CallDispatch(block, caller);
}

template <typename Entry>
const Entry* EntryAt(std::span<const Entry> table, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
  return &table[static_cast<size_t>(index)];
}

}  // namespace

TBaseDllObj::TBaseDllObj(std::span<const config::MethodEntry> methods_a,
                         std::span<const config::MethodEntry> methods_c,
                         std::span<const config::PropertyEntry> props_a,
                         DeviceListFactory make_list, TDllObjectBase* const* variable,
                         CallEntryProc call_entry)
    : plu_info_(this), plu_names_(this) {
  Control_ = std::make_unique<TPluginControl>(variable, call_entry);
  RegisterCallHandler(&DispatchToLiveObject);

  ModulePath_ = services::TVersionInfo::OwnFileName();
  // The module's one reading, from its image, which the devices' defaults use as well.
  const services::TVersionInfo& version = services::TVersionInfo::OwnModule();
  ModuleVersion_ = version.StringValue(L"FileVersion");
  ModuleBuild_ = LOWORD(version.FileVersionNumbers().Low);
  ModuleRelease_ = HIWORD(version.FileVersionNumbers().Low);

  MethodsA = methods_a;
  MethodsC = methods_c;
  PropsA.assign(props_a.begin(), props_a.end());
  IndexNames();

  Devices_ = make_list();
  Devices_->Models.PluInfo = &GlobalPluInfo;

  // A marker of the instance in the global namespace; nothing waits on it.
  const std::wstring mutex_name = L"Global\\" + Devices_->DeviceInfo.InstanceName;
  InstanceMutex.Reset(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mutex_name.c_str()));
  if (!InstanceMutex) InstanceMutex.Reset(CreateMutexW(SecurityAttributes(), TRUE, mutex_name.c_str()));

  live_object.store(this);
}

TBaseDllObj::~TBaseDllObj() {
  TBaseDllObj* self = this;
  live_object.compare_exchange_strong(self, nullptr);
  Devices_.reset();
  Sleep(10);
  Control_.reset();
  if (InstanceMutex) ReleaseMutex(InstanceMutex.Get());
  InstanceMutex.Reset();
  DropHostEventSupport();
}

TBaseDllObj* TBaseDllObj::Live() { return live_object.load(); }

void TBaseDllObj::SetTablesB(std::span<const config::MethodEntry> methods_b,
                             std::span<const config::PropertyEntry> props_b) {
  MethodsB = methods_b;
  PropsB.assign(props_b.begin(), props_b.end());
  IndexNames();
}

void TBaseDllObj::IndexNames() {
  // Added in the order of search: the first entry added wins a name.
  method_names_.Clear();
  const struct {
    std::span<const config::MethodEntry> table;
    int32_t base;
  } methods[] = {{MethodsB, kMethodBaseB}, {MethodsA, kMethodBaseA}, {MethodsC, kMethodBaseC}};
  for (const auto& [table, base] : methods) {
    for (size_t i = 0; i < table.size(); ++i) {
      method_names_.Add(table[i].FirstName(), base + static_cast<int32_t>(i));
      method_names_.Add(table[i].SecondName(), base + static_cast<int32_t>(i));
    }
  }
  common_names_.Clear();
  for (size_t i = 0; i < MethodsC.size(); ++i) {
    common_names_.Add(MethodsC[i].FirstName(), kMethodBaseC + static_cast<int32_t>(i));
    common_names_.Add(MethodsC[i].SecondName(), kMethodBaseC + static_cast<int32_t>(i));
  }
  property_names_.Clear();
  const struct {
    const std::vector<config::PropertyEntry>& table;
    int32_t base;
  } properties[] = {{PropsB, kPropertyBaseB}, {PropsA, kPropertyBaseA}};
  for (const auto& [table, base] : properties) {
    for (size_t i = 0; i < table.size(); ++i) {
      property_names_.Add(table[i].NameRu, base + static_cast<int32_t>(i));
      property_names_.Add(table[i].NameEn, base + static_cast<int32_t>(i));
    }
  }
}

int32_t TBaseDllObj::FindMethodId(std::wstring_view name) const { return method_names_.Find(name); }

const config::MethodEntry* TBaseDllObj::MethodById(int32_t id) const {
  if (id >= kMethodBaseA && id < kMethodBaseA + kIdRange) return EntryAt(MethodsA, id - kMethodBaseA);
  if (id >= kMethodBaseC && id < kMethodBaseC + kIdRange) return EntryAt(MethodsC, id - kMethodBaseC);
  if (id >= kMethodBaseB && id < kMethodBaseB + kIdRange) return EntryAt(MethodsB, id - kMethodBaseB);
  return nullptr;
}

int32_t TBaseDllObj::FindTablePropertyId(std::wstring_view name) const {
  return property_names_.Find(name);
}

int32_t TBaseDllObj::FindPropertyId(std::wstring_view name) const {
  const int32_t id = FindTablePropertyId(name);
  if (id >= 0) return id;
  // The model's parameters change with the model and its descriptions: they are walked.
  const config::TPropList& parameters = Devices_->DefaultProperties();
  for (int i = 0; i < parameters.Count(); ++i) {
    const config::TPropItem& item = parameters.Items(i);
    if (config::SameName(name, item.NameRu()) || config::SameName(name, item.NameEn()))
      return kPropertyBaseModel + i;
  }
  return -1;
}

const config::PropertyEntry* TBaseDllObj::PropertyById(int32_t id) const {
  std::span<const config::PropertyEntry> a(PropsA), b(PropsB);
  if (id >= kPropertyBaseA && id < kPropertyBaseA + kIdRange) return EntryAt(a, id - kPropertyBaseA);
  if (id >= kPropertyBaseB && id < kPropertyBaseB + kIdRange) return EntryAt(b, id - kPropertyBaseB);
  return nullptr;
}

bool TBaseDllObj::IsCommonMethod(std::wstring_view name) const {
  return common_names_.Find(name) >= 0;
}

void TBaseDllObj::MarkReadOnly(std::wstring_view name_ru) {
  for (config::PropertyEntry& entry : PropsA) {
    if (entry.NameRu == name_ru) entry.ReadOnly = true;
  }
}

devices::TDeviceItem* TBaseDllObj::FindDevice(void* caller) {
  if (void* task = GetTaskObject(caller)) {
    devices::TDeviceItem* device = Devices_->FindById(automation::TaskDeviceId(task));
    if (device) device->SetCallerTask(task);
    return device;
  }
  const int32_t number = Devices_->CurrentNumber;
  if (number < 1 || number > Devices_->Count()) return nullptr;
  devices::TDeviceItem* device = Devices_->GetDevice(number - 1);
  device->SetCallerTask(nullptr);
  return device;
}

std::wstring TBaseDllObj::ErrorTextFor(devices::TDeviceItem* device, int32_t code) const {
  std::wstring text;
  if (device)
    device->ErrorText(code, text);
  else
    Devices_->ErrorText(code, text);
  return text;
}

TBaseDllObj* TBaseDllObj::GetBaseDll(void* object) {
  TBaseDllObj* live = Live();
  TBaseDllObj* found = nullptr;
  if (object && object == static_cast<void*>(live)) {
    found = live;
  } else if (GetTaskObject(object)) {
    void* plugin = automation::TaskPlugin(object);
    // The slot holds what the dispatcher wrote: this module's object, or nothing.
    if (plugin && plugin != static_cast<void*>(live)) services::RaisePlain(L"Invalid class typecast");
    found = static_cast<TBaseDllObj*>(plugin);
  }
  if (!found) services::RaisePlain(L"Вызов метода GetBaseDll с очень плохим параметром!");
  return found;
}

void* TBaseDllObj::GetTaskObject(void* object) {
  // The plug-in object stands in as the caller when the host names none. It is known by its
  // address: its first word is a C++ class table, and reading a host class name in front of
  // that would read memory that belongs to nothing.
  if (!object || object == static_cast<void*>(Live())) return nullptr;
  return automation::IsTaskObject(object) ? object : nullptr;
}

void TBaseDllObj::SetHostEventSupport(IUnknown* events) {
  // The host's interface derives from IDispatch, which is how the object model keeps it.
  auto held = config::EventSupportRef::AddRefOf(reinterpret_cast<IDispatch*>(events));
  Devices_->EventSupport = held;
  EventSupport = std::move(held);
}

void TBaseDllObj::DropHostEventSupport() noexcept {
  ReleaseEventSupport();
  if (Devices_) Devices_->EventSupport.Reset();
}

void* TBaseDllObj::InterfaceFor(REFIID iid) {
  if (IsEqualIID(iid, automation::kIidPluInfo)) return static_cast<IPluInfo*>(&plu_info_);
  if (IsEqualIID(iid, automation::kIidPluNames)) return static_cast<IPluNames*>(&plu_names_);
  return TRootObject::InterfaceFor(iid);
}

}  // namespace core
