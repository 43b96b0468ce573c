// The dispatcher with tables of its own: what happens to a handler's result (returned as it
// is, or raised with the serving device's text), arguments written back, the special commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "framework/automation/params.h"
#include "framework/automation/value_table.h"
#include "framework/core/base_dll_obj.h"
#include "framework/services/exceptions.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_safearray.h"
#include "framework/win/scoped_variant.h"
#include "support/com_environment.h"

namespace core {
namespace {

// VariantClear frees whatever the result already held before the new value is moved in.
void SetResult(VARIANT& result, win::ScopedVariant value) {
  VariantClear(&result);
  result = value.Release();
}

void Five(void*, SAFEARRAY*, VARIANT& result) { SetResult(result, win::ScopedVariant::FromInt(5)); }
void Text(void*, SAFEARRAY*, VARIANT& result) { SetResult(result, win::ScopedVariant::FromText(L"пять")); }
void True(void*, SAFEARRAY*, VARIANT& result) { SetResult(result, win::ScopedVariant::FromBool(true)); }
void Zero(void*, SAFEARRAY*, VARIANT& result) { SetResult(result, win::ScopedVariant::FromInt(0)); }
// Doubles its argument in place.
void Twice(void*, SAFEARRAY* args, VARIANT& result) {
  // Twice writes through the argument array, so the doubled value lands in the caller's block,
  // where the tests read it back from slot 3.
  win::SafearrayAccess<VARIANT> elements(args, 1, VT_VARIANT);
  VARIANT& value = elements.At(0);
  value.lVal *= 2;
  SetResult(result, win::ScopedVariant::FromInt(0));
}

// Handlers receive no dispatcher, so Nested reaches it through this global, which the test must
// set before the call.
TBaseDllObj* g_dispatcher = nullptr;
LONG g_inner_result = 0;

// Calls "Удвоить"(21) through the dispatcher from inside the call, as a handler whose work
// lets the host in may, then doubles its own argument: the inner call of the same argument
// count must leave the outer call's arguments alone.
void Nested(void*, SAFEARRAY* args, VARIANT& result) {
  // The inner block is laid out like Block: an empty result slot, the name, the kind 1, then the
  // argument at slot 3.
  automation::TParams* inner = automation::NewParams();
  inner->Add(win::ScopedVariant().Get());
  inner->Add(win::ScopedVariant::FromText(L"Удвоить").Get());
  inner->Add(win::ScopedVariant::FromInt(1).Get());
  inner->Add(win::ScopedVariant::FromInt(21).Get());
  g_dispatcher->CallDispatch(inner, nullptr);
  // Slot 3 now holds the argument that Twice doubled, 21 to 42.
  g_inner_result = win::ScopedVariant::Adopt(inner->Get(3)).Get().lVal;
  automation::DestroyParams(inner);
  Twice(nullptr, args, result);
}

// Each name lists spellings separated by a comma, and the number is the count of arguments; Twice,
// Nested and Принять take one.
constexpr config::MethodEntry kMethods[] = {
    {L"Пять,Five", 0, &Five},    {L"Текст,Text", 0, &Text},     {L"Истина,", 0, &True},
    {L"Ноль", 0, &Zero},         {L"Удвоить,Twice", 1, &Twice}, {L"Вложенный,Nested", 1, &Nested},
    {L"Принять,Take", 1, &Zero},
};

class TextedDevice : public devices::TDeviceItem {
 public:
  using TDeviceItem::TDeviceItem;
  // A device-specific text lets the tests tell the serving device's message apart from the list's
  // own.
  void ErrorText(int32_t code, std::wstring& text) override { text = L"устройство: " + std::to_wstring(code); }
};

std::unique_ptr<devices::TDevicesList> NewList() {
  return std::make_unique<devices::TDevicesList>(
      [](devices::TDevicesList& list) -> devices::TDeviceItem* { return new TextedDevice(list); });
}

TDllObjectBase* g_object = nullptr;

class CallDispatch : public testing::Test {
 protected:
  CallDispatch()
      : object_(std::make_unique<TBaseDllObj>(kMethods, std::span<const config::MethodEntry>(),
                                              std::span<const config::PropertyEntry>(), &NewList,
                                              &g_object, nullptr)) {}
  ~CallDispatch() override {
    for (automation::TParams* block : blocks_) automation::DestroyParams(block);
  }

  // Slot 0 receives the result, slots 1 and 2 hold the name and kind 1, and the arguments start at
  // slot 3, which Value reads.
  automation::TParams* Block(const wchar_t* name, std::initializer_list<VARIANT> args = {}) {
    automation::TParams* block = automation::NewParams();
    blocks_.push_back(block);
    block->Add(win::ScopedVariant().Get());
    block->Add(win::ScopedVariant::FromText(name).Get());
    block->Add(win::ScopedVariant::FromInt(1).Get());
    for (const VARIANT& arg : args) block->Add(arg);
    return block;
  }
  win::ScopedVariant Value(automation::TParams* block, int i) {
    return win::ScopedVariant::Adopt(block->Get(i));
  }
  // The code and text of the failure a call raises; 0 when it returns.
  std::pair<int32_t, std::wstring> Failure(automation::TParams* block) {
    try {
      object_->CallDispatch(block, nullptr);
    } catch (const services::ECodedException& error) {
      return {error.Code(), error.Message()};
    }
    // Code 0 means the call returned, which keeps it distinct from the -1 that a Boolean True
    // raises.
    return {0, L""};
  }

  std::unique_ptr<TBaseDllObj> object_;
  std::vector<automation::TParams*> blocks_;
};

TEST_F(CallDispatch, ResultsThatAreNoNonzeroOrdinalAreReturnedAsTheyAre) {
  automation::TParams* text = Block(L"Text");
  // A text result is no ordinal, so it comes back in slot 0 without raising, here found by its
  // English name.
  EXPECT_TRUE(object_->CallDispatch(text, nullptr));
  EXPECT_EQ(win::BstrText(Value(text, 0).Get().bstrVal), L"пять");

  // Lower-case ноль finds the entry Ноль, and its zero is returned rather than raised.
  automation::TParams* zero = Block(L"ноль");
  EXPECT_TRUE(object_->CallDispatch(zero, nullptr));
  EXPECT_EQ(Value(zero, 0).Get().lVal, 0);

  automation::TParams* twice = Block(L"Удвоить", {win::ScopedVariant::FromInt(21).Get()});
  EXPECT_TRUE(object_->CallDispatch(twice, nullptr));
  EXPECT_EQ(Value(twice, 3).Get().lVal, 42) << "the changed argument comes back";
}

TEST_F(CallDispatch, ArgumentsOfOneCallAreItsOwnAndLetGoAfterIt) {
  g_dispatcher = object_.get();
  // The outer call passes 5, and Nested first runs Удвоить(21) with the same argument count: the
  // inner call gives 42 and the outer one 10.
  automation::TParams* outer = Block(L"Вложенный", {win::ScopedVariant::FromInt(5).Get()});
  EXPECT_TRUE(object_->CallDispatch(outer, nullptr));
  EXPECT_EQ(g_inner_result, 42);
  EXPECT_EQ(Value(outer, 3).Get().lVal, 10) << "the outer call kept its own argument";

  // An object argument is held by the block alone once the call is over.
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  // The loop runs twice so that a reference kept by the first call would show in the second. An
  // AddRef and Release that return 1 leave the test's ComPtr as the only holder.
  for (int call = 0; call < 2; ++call) {
    automation::TParams* take =
        Block(L"Принять", {win::ScopedVariant::FromDispatch(table.Get()).Get()});
    EXPECT_TRUE(object_->CallDispatch(take, nullptr));
    automation::DestroyParams(take);
    blocks_.pop_back();
    table->AddRef();
    EXPECT_EQ(table->Release(), 1u) << "call " << call;
  }
}

TEST_F(CallDispatch, NonzeroOrdinalsAreRaisedWithTheServingDevicesText) {
  // With no device, the number 5 returned by Five becomes code 5 with the list's text.
  EXPECT_EQ(Failure(Block(L"Five")), std::make_pair(5, std::wstring(L"Ошибка. Код №5")))
      << "no device: the list's text";
  // VARIANT_TRUE is -1 as an integer, so True raises code -1.
  EXPECT_EQ(Failure(Block(L"Истина")).first, -1) << "a Boolean True is an ordinal too";

  // One device, made current, now serves the call, and its ErrorText supplies the message.
  object_->Devices().AddNew();
  object_->Devices().SetCurrentNumber(1);
  automation::TParams* five = Block(L"Пять");
  EXPECT_EQ(Failure(five), std::make_pair(5, std::wstring(L"устройство: 5")));
  EXPECT_EQ(Value(five, 0).Get().lVal, 5) << "the result is in the block before it is raised";
}

TEST_F(CallDispatch, SpecialCommandsEndTheCall) {
  devices::TDeviceItem* device = object_->Devices().AddNew();
  device->SetSwitchedOn(true);
  // Each command ends the call: the block chained behind it is not run.
  automation::TParams* chained = Block(L"Пять");
  // A command block carries only its own name and no arguments, while Next links the block that
  // would be run after it.
  auto command = [&](const wchar_t* name) {
    automation::TParams* block = automation::NewParams();
    blocks_.push_back(block);
    block->SetOwnName(name);
    block->Next = chained;
    const bool result = object_->CallDispatch(block, nullptr);
    block->Next = nullptr;  // the fixture destroys each block once
    return result;
  };
  // __Load returns false and leaves the switched-on device alone, while __@@SwitchOff switches it
  // off.
  EXPECT_FALSE(command(L"__Load"));
  EXPECT_TRUE(device->SwitchedOn);
  EXPECT_FALSE(command(L"__@@SwitchOff"));
  EXPECT_FALSE(device->SwitchedOn);

  win::ComPtr<automation::ISafeArray> events = automation::CreateValueTable();
  object_->SetHostEventSupport(events.Get());
  // __FRee removes every device and lets go of the event support held by both the object and the
  // list.
  EXPECT_FALSE(command(L"__FRee"));
  EXPECT_EQ(object_->Devices().Count(), 0);
  EXPECT_FALSE(object_->EventSupport) << "the event support is let go";
  EXPECT_FALSE(object_->Devices().EventSupport);
  EXPECT_EQ(Value(chained, 0).Get().vt, VT_EMPTY) << "the chained call is not run";

  // Names of the special commands are compared exactly.
  automation::TParams* other = automation::NewParams();
  blocks_.push_back(other);
  // Lower-case __free is not the command, so it is dispatched as an ordinary call and fails on the
  // missing slots.
  other->SetOwnName(L"__free");
  EXPECT_EQ(Failure(other).second, L"Недостаточно параметров при вызове метода");
}

}  // namespace
}  // namespace core
