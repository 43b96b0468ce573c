// The common methods: choosing, adding, changing and deleting devices, their settings and
// documents, switching on and off, device properties, error texts and plug-in information.
#include <windows.h>

#include "framework/automation/value_table.h"
#include "framework/automation/value_table_ref.h"
#include "framework/config/global_id.h"
#include "framework/config/utilities.h"
#include "framework/config/xml_document.h"
#include "framework/core/base_dll_obj.h"
#include "framework/core/call_server.h"
#include "framework/core/common_set.h"
#include "framework/core/handler_arguments.h"
#include "framework/core/plugin_control.h"
#include "framework/devices/plu_model.h"
#include "framework/services/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_bstr.h"

namespace core::common {
namespace {


// Value kinds of the arguments (ValueKind): 16- and 32-bit integers, the other numbers,
// automation text and objects.
constexpr VARTYPE kSmallInteger = VT_I2;
// DeleteDevice accepts a device number only when its kind is exactly this one, so a 16-bit number
// given there answers kNoDevice; ResultDescription and Beep take both integer kinds.
constexpr VARTYPE kInteger = VT_I4;
constexpr VARTYPE kSingle = VT_R4;
constexpr VARTYPE kDouble = VT_R8;
constexpr VARTYPE kText = VT_BSTR;
constexpr VARTYPE kObject = VT_DISPATCH;

// Adds a device from the document in argument 0, which becomes the new device's document.
void AddDeviceFrom(void* caller, SAFEARRAY* args, VARIANT& result, bool with_settings) {
  // The CallServer here is a temporary used only for the list, so no device is looked up for an
  // add.
  devices::TDevicesList& list = CallServer(caller).Devices();
  HandlerArguments arguments(args, 1);
  // The argument is passed by pointer so that AddDevice can change it; it goes back into the
  // host's array only when the add answered 0, and a failed add leaves the host's value as given.
  const int32_t code = list.AddDevice(*arguments.At(0).Ptr(), with_settings);
  // Runs whatever the add answered, before the code is reported.
  list.DropForeignDevices();
  if (code == 0) arguments.WriteBack(0);
  AssignInt(result, code);
}

// Switches the serving device by the property's rule, so that both paths share one rule for
// the requested state.
void SwitchTo(void* caller, int32_t state, VARIANT& result) {
  CallServer server(caller);
  // Looked up once per switch; with no serving device nothing is switched and no exception is
  // raised.
  devices::TDeviceItem* device = server.Device();
  if (!device) {
    // Nothing was switched: the call reports that no device serves it.
    AssignInt(result, kNoDevice);
    return;
  }
  SwitchDevice(*device, state);
  // SwitchDevice clears LastError first, so a non-zero value here is the result of this switch
  // alone, and it reaches the host as an exception with the serving device's text instead of a
  // result code.
  const int32_t code = device->LastError;
  if (code != 0) throw services::EHardwareEquipmentException(code, server.ErrorText(code));
  AssignInt(result, 0);
}

// The information interface as the host sees it, through the module's control interface.
win::ComPtr<IUnknown> PluInfoOfModule() {
  IUnknown* control = GlobalPluginControl();
  // A missing control interface, a failed call and an empty answer all raise, so a caller never
  // gets a null pointer back.
  if (!control) win::ThrowHresult(E_POINTER, L"GetPluInfo");
  win::ComPtr<IUnknown> info;
  const HRESULT hr = static_cast<IPluginControl*>(control)->GetPluInfo(info.Put());
  if (FAILED(hr)) win::ThrowHresult(hr, L"GetPluInfo");
  if (!info) win::ThrowHresult(E_NOINTERFACE, L"GetPluInfo");
  return info;
}

// Model 0 of the plug-in, as the host would obtain it.
win::ComPtr<devices::IPluModel> FirstModel() {
  win::ComPtr<IUnknown> info = PluInfoOfModule();
  auto* plu_info = reinterpret_cast<IPluInfo*>(info.Get());
  win::ComPtr<IUnknown> model;
  // IPluInfo is called through its table of slots with the object passed explicitly as the first
  // argument.
  const HRESULT hr = plu_info->lpVtbl->GetModel(plu_info, 0, model.Put());
  if (FAILED(hr)) win::ThrowHresult(hr, L"GetModel");
  // A plug-in without models answers an empty interface: there is nothing to describe.
  if (!model) win::ThrowHresult(E_NOINTERFACE, L"GetModel");
  // Release hands the reference held by the IUnknown holder over to the model holder as it is: no
  // extra AddRef or Release is made, and no QueryInterface either.
  return win::ComPtr<devices::IPluModel>::Adopt(
      reinterpret_cast<devices::IPluModel*>(model.Release()));
}

void Check(HRESULT hr, const wchar_t* what) {
  if (FAILED(hr)) win::ThrowHresult(hr, what);
}

using TextSlot = HRESULT(__stdcall*)(devices::IPluModel*, BSTR*);
using NumberSlot = HRESULT(__stdcall*)(devices::IPluModel*, int32_t*);

// The BSTR stays owned by the ScopedBstr and is freed on return; a failing slot throws in Check
// before any text variant is made.
win::ScopedVariant ModelText(devices::IPluModel* model, TextSlot slot, const wchar_t* what) {
  win::ScopedBstr text;
  Check(slot(model, text.Put()), what);
  return win::ScopedVariant::FromText(text.Text());
}

win::ScopedVariant ModelNumber(devices::IPluModel* model, NumberSlot slot, const wchar_t* what) {
  int32_t value = 0;
  // A slot that fails throws here, so the value's starting 0 never reaches the host.
  Check(slot(model, &value), what);
  return win::ScopedVariant::FromInt(value);
}

}  // namespace

void ChoiceDevice(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 1);
  // The selection's own code is the call's result.
  AssignInt(result, CallServer(caller).Devices().SelectDevice(arguments[0]));
}

void ResultDescription(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 1);
  // Any other kind answers kWrongKind as the result instead of raising; a real number such as 3.0
  // passes and is converted by ToInteger below.
  if (!config::IsValueKind(arguments[0], {kSmallInteger, kInteger, kSingle, kDouble})) {
    AssignInt(result, kWrongKind);
    return;
  }
  const int32_t code = ToInteger(arguments[0], L"ResultDescription");
  Assign(result, win::ScopedVariant::FromText(CallServer(caller).ErrorText(code)));
}

void SettingDevices(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 1);
  // The document may come as text or as an object; anything else answers kWrongKind without
  // touching the list.
  if (!config::IsValueKind(arguments[0], {kText, kObject})) {
    AssignInt(result, kWrongKind);
    return;
  }
  devices::TDevicesList& list = CallServer(caller).Devices();
  const int32_t code = list.LoadDevicesFromXml(arguments[0]);
  list.DropForeignDevices();
  AssignInt(result, code);
}

void DeleteDevice(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 1);
  devices::TDevicesList& list = CallServer(caller).Devices();
  int32_t code = kNoDevice;
  if (config::ValueKind(arguments[0]) == kInteger) {
    const int32_t number = ToInteger(arguments[0], L"DeleteDevice");
    // The number counts from 1: with 3 devices, 3 deletes index 2, while 0, 4 or a non-integer
    // kind answer kNoDevice.
    if (number >= 1 && number <= list.Count()) {
      // The list drops its reference; a device the host still holds lives on outside it.
      list.Delete(number - 1);
      code = 0;
    }
  }
  AssignInt(result, code);
}

void AddDeviceEx(void* caller, SAFEARRAY* args, VARIANT& result) {
  AddDeviceFrom(caller, args, result, true);
}

void AddDevice(void* caller, SAFEARRAY* args, VARIANT& result) {
  AddDeviceFrom(caller, args, result, false);
}

void SettingsDeviceEx(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 2);
  devices::TDevicesList& list = CallServer(caller).Devices();
  const VARIANT& settings = arguments[1];
  // The list takes the colours, the models and the devices from the settings before the dialog, so
  // that the dialog can find the device by its identifier.
  list.ReadColourSettings(settings);
  list.RegisterModels(settings);
  list.LoadDevicesFromXml(settings);  // its result is not the call's

  const std::wstring id_text = ToText(arguments[0], L"SettingsDeviceEx");
  const GUID id = config::GlobalIdFromText(id_text);
  // The dialog's answer is the call's result; the arguments go back to the host only when it is 0.
  const int32_t code = list.ShowDeviceSettings(id);

  // An object settings argument is filled by the device itself; a text one is replaced by the
  // list's document for the same identifier, turned into text.
  if (config::ValueKind(settings) == kObject) {
    if (devices::TDeviceItem* device = list.FindById(id)) device->GetSettingsXml(arguments.At(1).Put());
  } else {
    win::ScopedVariant selector = win::ScopedVariant::FromText(id_text);
    win::ScopedVariant document;
    list.GetDevicesXml(selector.Get(), document.Put());
    // No device has the identifier: the dialog already answered -1, and the settings stay.
    if (!document.IsEmpty()) {
      config::XmlNode node = config::XmlNode::FromVariant(document.Get());
      arguments.At(1) = win::ScopedVariant::FromText(config::XmlText(node));
    }
  }

  list.DropForeignDevices();
  if (code == 0) {
    arguments.WriteBack(0);
    arguments.WriteBack(1);
  }
  AssignInt(result, code);
}

// Accepted for the host's sake and always answers 0 without touching the arguments.
void SaveSettings(void*, SAFEARRAY*, VARIANT& result) { AssignInt(result, 0); }

void LoadSettings(void*, SAFEARRAY*, VARIANT& result) { AssignInt(result, 0); }

void ShowPropertyPage(void*, SAFEARRAY*, VARIANT& result) { AssignInt(result, 0); }

void GetPlgInfo(void* caller, SAFEARRAY* args, VARIANT& result) {
  // Element 7 is read as model descriptions before it is overwritten with the model's parameters
  // text.
  constexpr std::size_t kFilled = 12;  // elements 0 to 11; element 12 stays the host's
  HandlerArguments arguments(args, kFilled);
  devices::TDevicesList& list = CallServer(caller).Devices();
  if (config::IsValueKind(arguments[7], {kText, kObject})) list.LoadModelDescriptions(arguments[7]);

  // The holder keeps the model alive while its raw pointer is used for the slot calls below.
  win::ComPtr<devices::IPluModel> holder = FirstModel();
  devices::IPluModel* model = holder.Get();
  const devices::IPluModelVtbl& slots = *model->lpVtbl;
  GUID model_id = {};
  // Each slot goes through Check; the arguments go back to the host only in the loop at the end,
  // which a failing slot never reaches.
  Check(slots.GetModelId(model, &model_id), L"GetModelId");
  arguments.At(0) = win::ScopedVariant::FromText(config::GlobalIdToText(model_id));
  arguments.At(1) = ModelText(model, slots.GetModelName, L"GetModelName");
  arguments.At(2) = ModelNumber(model, slots.GetModelValue1, L"GetModelValue1");
  arguments.At(3) = ModelNumber(model, slots.GetModelValue2, L"GetModelValue2");
  arguments.At(4) = ModelNumber(model, slots.GetModelValue3, L"GetModelValue3");
  arguments.At(5) = ModelNumber(model, slots.GetModelValue4, L"GetModelValue4");
  arguments.At(6) = ModelNumber(model, slots.GetUsesHB, L"GetUsesHB");
  arguments.At(7) = ModelText(model, slots.GetParametersText, L"GetParametersText");
  arguments.At(8) = ModelText(model, slots.GetIdentifier, L"GetIdentifier");
  arguments.At(9) = ModelText(model, slots.GetClassShortName, L"GetClassShortName");
  arguments.At(10) = ModelText(model, slots.GetClassName, L"GetClassName");
  // The host keeps the list's address as a number; pointers are 32 bits wide here.
  arguments.At(11) =
      win::ScopedVariant::FromInt(static_cast<LONG>(reinterpret_cast<intptr_t>(&list)));
  for (std::size_t i = 0; i < kFilled; ++i) arguments.WriteBack(i);
  AssignInt(result, 0);
}

void GetSettingsXml(void* caller, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 2);
  // The selector, a number or a text, picks the devices whose document is put into argument 1.
  if (!config::IsValueKind(arguments[0], {kInteger, kText})) {
    AssignInt(result, kWrongKind);
    return;
  }
  const int32_t code =
      CallServer(caller).Devices().GetDevicesXml(arguments[0], arguments.At(1).Put());
  if (code == 0) {
    arguments.WriteBack(0);
    arguments.WriteBack(1);
  }
  AssignInt(result, code);
}

// Both switches go through SwitchTo, which applies the same rule as the property: 1 asks for on, 0
// for off.
void SwitchOn(void* caller, SAFEARRAY*, VARIANT& result) { SwitchTo(caller, 1, result); }

void SwitchOff(void* caller, SAFEARRAY*, VARIANT& result) { SwitchTo(caller, 0, result); }

void GetProps(void* caller, SAFEARRAY* args, VARIANT& result) {
  // The device is looked up before the arguments are wrapped: with no device the call answers
  // kNoDevice and argument 0 stays as the host gave it.
  devices::TDeviceItem* device = CallServer(caller).Device();
  int32_t code = device ? 0 : kNoDevice;
  if (device) {
    HandlerArguments arguments(args, 1);
    win::ScopedVariant table;
    code = device->ParameterTable(table.Put());
    if (code == 0) {
      // The table replaces the host's argument only when the device produced it with code 0.
      arguments.At(0) = std::move(table);
      arguments.WriteBack(0);
    }
  }
  AssignInt(result, code);
}

void SetProps(void* caller, SAFEARRAY* args, VARIANT& result) {
  devices::TDeviceItem* device = CallServer(caller).Device();
  int32_t code = device ? 0 : kNoDevice;
  if (device) {
    HandlerArguments arguments(args, 1);
    // The device's own code is the result, with no check of the argument's kind here.
    code = device->ApplyParameterTable(arguments[0]);
  }
  AssignInt(result, code);
}

void CreateComSafeArray(void*, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    // Only numbers size a table; anything else counts as 0.
    switch (config::PlainVarType(arguments[i])) {
      case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
      case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_BOOL:
        break;
      default:
        arguments.At(i) = win::ScopedVariant::FromInt(0);
    }
  }
  // A new table each call, handed to the host as an object in the result.
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  automation::ValueTableRef::FromDispatch(table.Get()).SetBounds(arguments[0], arguments[1]);
  Assign(result, win::ScopedVariant::FromDispatch(table.Get()));
}

void Beep(void*, SAFEARRAY* args, VARIANT& result) {
  HandlerArguments arguments(args, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    // A real number or a text in either argument answers kWrongKind before anything is converted.
    if (!config::IsValueKind(arguments[i], {kSmallInteger, kInteger})) {
      AssignInt(result, kWrongKind);
      return;
    }
  }
  const int32_t frequency = ToInteger(arguments[0], L"Beep");
  const int32_t duration = ToInteger(arguments[1], L"Beep");
  // The system beep blocks the calling thread for the duration: a negative one would hold
  // the host's thread for weeks.
  if (frequency < 0 || duration < 0) {
    AssignInt(result, kBadValue);
    return;
  }
  ::Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(duration));
  // Reached only after the beep has finished, since the system call blocks for the whole duration.
  AssignInt(result, 0);
}

}  // namespace core::common
