// The model interface's device operations against the real device list, called through the
// slot table as the host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/automation/identifiers.h"
#include "framework/config/global_id.h"
#include "framework/config/xml_document.h"
#include "framework/devices/devices_list.h"
#include "framework/win/com_ptr.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"
#include "support/thread_error_info.h"

namespace devices {
namespace {

// Two codes that differ only in their last digit, so each device in the list can be told apart by
// the name it was given.
constexpr wchar_t kFirst[] = L"{0A000000-0000-0000-0000-000000000001}";
constexpr wchar_t kSecond[] = L"{0A000000-0000-0000-0000-000000000002}";

class PluModelDevicesTest : public ::testing::Test {
 protected:
  PluModelDevicesTest() {
    // The fixture takes the model interface from the list's first model by QueryInterface; each
    // test then calls its slots through lpVtbl as a host would, with the real device list behind
    // them.
    EXPECT_EQ(list.Models.Items(0)->QueryInterface(automation::kIidPluModel, model.PutVoid()), S_OK);
  }
  using DocumentSlot = HRESULT(__stdcall*)(IPluModel*, VARIANT, IUnknown**);
  // Calls the slot with the document as a DOM object (only those are looked up by their
  // code); the device interface it hands out, or null.
  win::ComPtr<IUnknown> Call(DocumentSlot slot, const std::wstring& text, HRESULT expected = S_OK) {
    config::XmlNode dom = config::ParseXmlText(text);
    win::ScopedVariant document = win::ScopedVariant::FromDispatch(dom.Get());
    // Pre-set to a non-null marker, so a null result can only come from the slot writing null.
    IUnknown* out = reinterpret_cast<IUnknown*>(1);
    // On a failing slot the streamed thread error text shows in the failure message.
    EXPECT_EQ(slot(model.Get(), document.Get(), &out), expected) << testsupport::ThreadErrorDescription();
    // Adopt takes over the reference the slot handed out without adding another, so the ComPtr's
    // release balances it.
    return win::ComPtr<IUnknown>::Adopt(out);
  }
  static std::wstring Device(const wchar_t* code, const wchar_t* name) {
    // An empty name is still written as an empty attribute, which is how the lookups below pass a
    // code alone.
    return L"<Устройство Код=\"" + std::wstring(code) + L"\" Наименование=\"" + name + L"\"/>";
  }
  int32_t Remove(const wchar_t* code) {
    const GUID id = config::GlobalIdFromText(code);
    int32_t words[4];
    // The GUID's 16 bytes copied as four 32-bit words in memory order, the form RemoveDevice takes
    // them in.
    std::memcpy(words, &id, sizeof(words));
    // 12345 is a marker: the checks of 0 and -1 only pass if the slot wrote the result.
    int32_t result = 12345;
    EXPECT_EQ(model->lpVtbl->RemoveDevice(model.Get(), words[0], words[1], words[2], words[3],
                                          &result),
              S_OK);
    return result;
  }

  // Declared before model, so model is destroyed first and drops its reference while the list
  // still exists.
  TDevicesList list;
  win::ComPtr<IPluModel> model;
};

TEST_F(PluModelDevicesTest, OpenLookUpInsertAndRemoveThroughTheTable) {
  const IPluModelVtbl& v = *model->lpVtbl;
  win::ComPtr<IUnknown> first = Call(v.OpenDevice, Device(kFirst, L"Первый"));
  ASSERT_TRUE(first);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Первый");
  win::ComPtr<IUnknown> as_device;
  EXPECT_EQ(first->QueryInterface(automation::kIidPluDevice, as_device.PutVoid()), S_OK);

  // The same code opens the same device again.
  win::ComPtr<IUnknown> again = Call(v.OpenDevice, Device(kFirst, L"Снова"));
  // Opening an existing code changes that device's name to "Снова" instead of adding a second
  // device.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Снова");

  // A known code gives an interface, an unknown one null, and neither changes the list.
  EXPECT_TRUE(Call(v.LookUpDevice, Device(kFirst, L"")));
  EXPECT_FALSE(Call(v.LookUpDevice, Device(kSecond, L"")));
  EXPECT_EQ(list.Count(), 1) << "looking up adds nothing";

  EXPECT_TRUE(Call(v.InsertDevice, Device(kSecond, L"Второй")));
  ASSERT_EQ(list.Count(), 2);
  // The inserted device takes index 0, ahead of the one opened first.
  EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Второй");

  // An unknown code answers -1 and removes nothing; the known code then answers 0 and leaves only
  // the inserted device.
  EXPECT_EQ(Remove(L"{0B000000-0000-0000-0000-0000000000FF}"), -1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Remove(kFirst), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Второй");
}

TEST_F(PluModelDevicesTest, FailingDocumentLeavesNoHalfReadDevice) {
  const IPluModelVtbl& v = *model->lpVtbl;
  ASSERT_TRUE(Call(v.OpenDevice, Device(kFirst, L"Первый")));
  // The device code reads, the model code does not: the device was already added.
  const std::wstring broken = L"<Устройство Код=\"" + std::wstring(kSecond) +
                              L"\" КодМодели=\"не код\" Наименование=\"Сломанный\"/>";
  // Both slots get the same broken document, and each must fail with the list still holding only
  // the first device under its first name.
  for (DocumentSlot slot : {v.OpenDevice, v.InsertDevice}) {
    EXPECT_FALSE(Call(slot, broken, E_UNEXPECTED));
    // The description is read from the thread's error info that the failing slot left behind.
    EXPECT_EQ(testsupport::ThreadErrorDescription(), L"Значение не является идентификатором объекта.");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Первый");
  }
}

}  // namespace
}  // namespace devices
