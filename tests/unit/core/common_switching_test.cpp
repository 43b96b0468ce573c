// Switching through the common set on a device that really switches: the state each written
// value asks for, and the device's own failure raised by the switching methods.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/automation/value_table.h"
#include "framework/core/base_dll_obj.h"
#include "framework/core/common_set.h"
#include "framework/devices/devices_list.h"
#include "framework/services/exceptions.h"
#include "framework/win/scoped_safearray.h"
#include "framework/win/scoped_variant.h"

namespace {

// Remembers every requested state; its switch-on fails with a code of its own when asked to.
class SwitchingDevice : public devices::TDeviceItem {
 public:
  using TDeviceItem::TDeviceItem;
  // State is reported from SwitchedOn, so the common methods see whatever the base SetState left.
  int32_t IsSwitchedOn() override { return SwitchedOn ? 1 : 0; }
  // The request is recorded before the base class acts on it, so it is logged even when that
  // action raises.
  void SetState(int32_t state) override {
    requested.push_back(state);
    TDeviceItem::SetState(state);
  }
  // With fail_open set, Open fails with last error 13, which SwitchOn raises as a hardware
  // exception with that code.
  bool Open() override {
    if (!fail_open) return true;
    SetLastError(13);
    return false;
  }
  void ErrorText(int32_t code, std::wstring& text) override {
    text = L"Код устройства " + std::to_wstring(code);
  }

  std::vector<int32_t> requested;
  bool fail_open = false;
};

std::unique_ptr<devices::TDevicesList> NewSwitchingList() {
  return std::make_unique<devices::TDevicesList>(
      [](devices::TDevicesList& list) -> devices::TDeviceItem* { return new SwitchingDevice(list); });
}

// This entry function does nothing and returns 0.
uint8_t __stdcall NoEntry(void*, void*) { return 0; }

class CommonSwitching : public testing::Test {
 protected:
  // holder_ is declared before dll_, so its null initializer runs first and the assignment in the
  // body sticks. One device is added and made number 1, so the common methods act on device_.
  CommonSwitching()
      : dll_(core::CommonMethodsA(), core::CommonMethodsC(), core::CommonPropertiesA(),
             &NewSwitchingList, &holder_, &NoEntry) {
    holder_ = &dll_;
    device_ = static_cast<SwitchingDevice*>(dll_.Devices().AddNew());
    dll_.Devices().SetCurrentNumber(1);
  }

  // DeviceIsOn takes the VARIANT by non-const reference, so it works on a copy and the caller's
  // value stays as given.
  void Assign(const VARIANT& value) {
    win::ScopedVariant copy = win::ScopedVariant::CopyOf(value);
    core::common::DeviceIsOn(&dll_, true, *copy.Ptr(), L"УстройствоВключено");
  }

  // The dispatcher's argument array of one element.
  static win::ScopedSafearray OneArgument() {
    // The bound gives one element with lower bound 0.
    SAFEARRAYBOUND bound = {1, 0};
    return win::ScopedSafearray::CreateVariants(1, &bound);
  }

  core::TDllObjectBase* holder_ = nullptr;
  core::TBaseDllObj dll_;
  SwitchingDevice* device_ = nullptr;
};

TEST_F(CommonSwitching, WrittenValuesAskForTheseStates) {
  struct Case {
    win::ScopedVariant value;
    bool with_event_support;
    int32_t requested;
  } cases[] = {
      // A Boolean true is a request to switch on, although as an integer it is -1.
      {win::ScopedVariant::FromBool(true), false, 1},
      {win::ScopedVariant::FromBool(false), false, 0},
      {win::ScopedVariant::FromText(L"1"), false, 1},
      // Without the host's event support the number goes to the device as it is.
      {win::ScopedVariant::FromInt(5), false, 5},
      {win::ScopedVariant::FromInt(5), true, 1},
      {win::ScopedVariant::FromInt(0), true, 0},
  };
  // One value table serves as event support for the cases that ask for it. Each such case takes
  // its own reference through AddRefOf.
  win::ComPtr<automation::ISafeArray> events = automation::CreateValueTable();
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.value.Type() << ", event support "
                                    << c.with_event_support);
    device_->EventSupport = c.with_event_support
                                ? win::ComPtr<IDispatch>::AddRefOf(events.Get())
                                : win::ComPtr<IDispatch>();
    device_->requested.clear();
    Assign(c.value.Get());
    EXPECT_EQ(device_->requested, std::vector<int32_t>{c.requested});
  }
  // The event support is dropped before the test ends, so the device keeps no reference to the
  // local table.
  device_->EventSupport = win::ComPtr<IDispatch>();
}

TEST_F(CommonSwitching, BooleansByReferenceAskForOnAndAMissingTargetIsRefused) {
  VARIANT_BOOL on = VARIANT_TRUE;
  VARIANT by_reference;
  by_reference.vt = VT_BOOL | VT_BYREF;
  by_reference.pboolVal = &on;
  win::ScopedVariant inner = win::ScopedVariant::FromBool(true);
  VARIANT in_variant;
  in_variant.vt = VT_VARIANT | VT_BYREF;
  in_variant.pvarVal = inner.Ptr();
  // Both by-reference forms, a VARIANT_BOOL pointer and a nested VARIANT, must resolve to true and
  // request state 1.
  for (const VARIANT* value : {&by_reference, &in_variant}) {
    SCOPED_TRACE(testing::Message() << "type " << value->vt);
    device_->requested.clear();
    Assign(*value);
    EXPECT_EQ(device_->requested, std::vector<int32_t>{1});
  }
  // A hostile host's reference to nothing: a coded refusal, not a read through null.
  VARIANT dangling;
  dangling.vt = VT_BOOL | VT_BYREF;
  dangling.pboolVal = nullptr;
  device_->requested.clear();
  EXPECT_THROW(Assign(dangling), services::ECodedException);
  // The refusal comes before any state is set, so nothing is requested.
  EXPECT_TRUE(device_->requested.empty());
}

TEST_F(CommonSwitching, SwitchOnRaisesTheDevicesOwnFailure) {
  device_->fail_open = true;
  win::ScopedSafearray args = OneArgument();
  win::ScopedVariant result;
  try {
    // The argument array is empty. Open fails after state 1 has already been requested, as the
    // check below shows.
    core::common::SwitchOn(&dll_, args.Get(), *result.Ptr());
    FAIL() << "no exception";
  } catch (const services::EHardwareEquipmentException& e) {
    EXPECT_EQ(e.Code(), 13);
    EXPECT_EQ(e.Message(), L"Код устройства 13");
  }
  EXPECT_EQ(device_->requested, std::vector<int32_t>{1});

  device_->fail_open = false;
  core::common::SwitchOn(&dll_, args.Get(), *result.Ptr());
  // On success the result is the integer 0, and SwitchOff answers the same way.
  ASSERT_EQ(result.Type(), VT_I4);
  EXPECT_EQ(result.Get().lVal, 0);
  EXPECT_TRUE(device_->SwitchedOn);
  core::common::SwitchOff(&dll_, args.Get(), *result.Ptr());
  EXPECT_EQ(result.Get().lVal, 0);
  EXPECT_FALSE(device_->SwitchedOn);
}

}  // namespace
