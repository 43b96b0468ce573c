// The device list: names, selection, devices from and to documents, foreign threads, and
// IPluDevice as the host holds it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/automation/identifiers.h"
#include "framework/config/global_id.h"
#include "framework/config/name_compare.h"
#include "framework/config/xml_document.h"
#include "framework/devices/devices_list.h"
#include "framework/services/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"

namespace devices {
namespace {

constexpr GUID kBase = {0xB49766DD, 0x5C96, 0x4181, {0xA4, 0xAE, 0x23, 0x51, 0x3F, 0x1A, 0x77, 0xC3}};
constexpr wchar_t kCode[] = L"{11111111-2222-3333-4444-555555555555}";
// The document gives the device code and the name "Склад", sets "Использовать" to 0, and gives
// "Порт" the value COM7 under the attribute "Зна4ение", which AddDevice reads as the value.
constexpr wchar_t kDocument[] =
    L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" Наименование=\"Склад\">"
    L"<Параметры><Параметр Идентификатор=\"Использовать\" Значение=\"0\"/>"
    L"<Параметр Идентификатор=\"Порт\" Зна4ение=\"COM7\"/></Параметры></Устройство>";

// Each test gets a fresh list with the base model registered, so new devices are named "Терминал
// №" and a number.
class DevicesListTest : public ::testing::Test {
 protected:
  DevicesListTest() {
    list.Models.RegisterBaseModel(kBase, L"Терминал", 1, 0, 0, 0, 0, L"", L"DT930", L"ТСД",
                                  L"Терминалы сбора данных");
  }
  TDevicesList list;
};

// The default name as it has always been computed: every number from 1 tried against every
// name, the excluded name's equals not counting. The list's index must agree with it.
std::wstring ReferenceName(const TDevicesList& list, const std::wstring& prefix,
                           const std::wstring& excluded) {
  // Tries 1 to 10000 in order and returns the empty text if every candidate is taken.
  for (int n = 1; n <= 10000; ++n) {
    const std::wstring candidate = prefix + std::to_wstring(n);
    bool free = true;
    for (int i = 0; i < list.Count() && free; ++i) {
      const std::wstring& name = list.GetDevice(i)->DeviceName();
      // A name equal to the excluded one, in any letter case, never blocks a number.
      if (!config::SameName(name, excluded) && config::SameName(name, candidate)) free = false;
    }
    if (free) return candidate;
  }
  return std::wstring();
}

// For each case NewDeviceName must agree with the brute-force ReferenceName.
TEST_F(DevicesListTest, DefaultNamesTakeTheFirstFreeNumberInAnyLetterCase) {
  struct Case {
    const char* what;
    std::vector<std::wstring> names;
    std::wstring excluded;
    std::wstring expected;
  } cases[] = {
      {"empty list", {}, L"", L"Терминал №1"},
      {"numbers in order", {L"Терминал №1", L"Терминал №2"}, L"", L"Терминал №3"},
      {"a gap", {L"Терминал №1", L"Терминал №3"}, L"", L"Терминал №2"},
      {"other letter case", {L"ТЕРМИНАЛ №1", L"терминал №2", L"тЕРМИНАЛ №3"}, L"", L"Терминал №4"},
      {"near misses take nothing",
       {L"Терминал №01", L"Терминал № 1", L"Терминал №1 ", L"Терминал1", L"Склад", L""},
       L"",
       L"Терминал №1"},
      {"the excluded name's number is free",
       {L"Терминал №1", L"Терминал №2"},
       L"терминал №1",
       L"Терминал №1"},
      {"an excluded name that is no default", {L"Терминал №1", L"Склад"}, L"склад", L"Терминал №2"},
      {"the same name twice",
       {L"Терминал №1", L"терминал №1", L"Терминал №2"},
       L"",
       L"Терминал №3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ClearDevices empties the list between cases, so each case starts from an empty list.
    list.ClearDevices();
    for (const std::wstring& name : c.names) list.AddNew()->SetDeviceName(name);
    // Names are compared whole: "№01", an extra space or a missing "№ " does not take number 1.
    EXPECT_EQ(list.NewDeviceName(c.excluded), c.expected);
    EXPECT_EQ(ReferenceName(list, L"Терминал №", c.excluded), c.expected);
  }
  std::wstring text;
  // ErrorText on the list formats a code as "Ошибка. Код №" followed by the number.
  list.ErrorText(5, text);
  EXPECT_EQ(text, L"Ошибка. Код №5");
}

TEST_F(DevicesListTest, DefaultNamesFollowTheCurrentModelsPrefix) {
  constexpr GUID kOther = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  // No prefix of its own: the model's name and " №"; a registered model names its prefix.
  list.Models.RegisterBaseModel(kBase, L"Сканер", 1, 0, 0, 0, 0, L"", L"DT930", L"ТСД", L"");
  EXPECT_EQ(list.AddNew()->DeviceName(), L"Сканер №1");
  // The newly registered model becomes the current one, so new names take its prefix "ТСД №".
  list.Models.RegisterModel(kOther, L"Другой", L"ТСД", L"ТСД №", 0);
  EXPECT_EQ(list.AddNew()->DeviceName(), L"ТСД №1");
  EXPECT_EQ(list.AddNew()->DeviceName(), L"ТСД №2");
  // Selecting model 0 again goes back to "Сканер №"; number 1 is taken, so the next name is №2.
  list.Models.Select(0);
  EXPECT_EQ(list.AddNew()->DeviceName(), L"Сканер №2");
  // No existing name starts with the prefix "Касса-", so numbering starts again at 1.
  list.Models.RegisterBaseModel(kBase, L"Сканер", 1, 0, 0, 0, 0, L"Касса-", L"DT930", L"", L"");
  EXPECT_EQ(list.AddNew()->DeviceName(), L"Касса-1");
}

// Devices come, go and are renamed; after every step the default name is the one that the
// walk over all names gives.
TEST_F(DevicesListTest, DefaultNamesStayExactWhileDevicesComeGoAndAreRenamed) {
  const std::wstring pool[] = {L"Терминал №1",
                               L"ТЕРМИНАЛ №2",
                               L"терминал №3",
                               L"Терминал №4",
                               L"Склад",
                               L"Терминал №02",
                               L""};
  // A fixed seed makes the sequence of actions the same on every run.
  unsigned seed = 12345;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    const unsigned action = next(4);
    // An empty list always adds, because the other actions draw an index modulo Count() and a
    // bound of zero is not allowed.
    if (action == 0 || list.Count() == 0) {
      list.AddNew();
    } else if (action == 1) {
      // Action 0 adds, action 1 deletes through the list, action 2 renames from the pool, and
      // action 3 removes through the device itself.
      list.Delete(static_cast<int>(next(static_cast<unsigned>(list.Count()))));
    } else if (action == 2) {
      list.GetDevice(static_cast<int>(next(static_cast<unsigned>(list.Count()))))
          ->SetDeviceName(pool[next(std::size(pool))]);
    } else {
      list.GetDevice(static_cast<int>(next(static_cast<unsigned>(list.Count()))))->Remove();
    }
    // ASSERT stops at the first step where the list's answer and the full walk disagree, and
    // SCOPED_TRACE names that step.
    ASSERT_EQ(list.NewDeviceName(L""), ReferenceName(list, L"Терминал №", L""));
  }
  // Many renames before the next default name is asked for.
  if (list.Count() == 0) list.AddNew();
  // 300 renames in a row without any name being asked for check that renames alone keep
  // NewDeviceName right.
  for (int step = 0; step < 300; ++step) {
    list.GetDevice(static_cast<int>(next(static_cast<unsigned>(list.Count()))))
        ->SetDeviceName(pool[next(std::size(pool))]);
  }
  EXPECT_EQ(list.NewDeviceName(L""), ReferenceName(list, L"Терминал №", L""));
}

TEST_F(DevicesListTest, ADocumentThatNamesNoDeviceLeavesTheDefaultName) {
  list.AddNew();
  // A text without a device element: the new device keeps the name it was made with.
  win::ScopedVariant document = win::ScopedVariant::FromText(L"<Настройки/>");
  // AddDevice returns 0 for a text with no device element and still adds a device.
  ASSERT_EQ(list.AddDevice(*document.Ptr(), false), 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetDevice(1)->DeviceName(), L"Терминал №2");
  // A device element without a name attribute names the device with the empty text.
  win::ScopedVariant unnamed =
      win::ScopedVariant::FromText(L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\"/>");
  // A device element with no Наименование attribute names the device with the empty text, which
  // takes no number, so the next default is №3.
  ASSERT_EQ(list.AddDevice(*unnamed.Ptr(), false), 0);
  EXPECT_EQ(list.GetDevice(2)->DeviceName(), L"");
  EXPECT_EQ(list.NewDeviceName(L""), L"Терминал №3");
}

// Numbers select devices counting from one and must be whole; a failed selection returns 3 and
// leaves CurrentNumber unchanged.
TEST_F(DevicesListTest, SelectDeviceTakesWholeNumbersAndNames) {
  list.AddNew();
  list.AddNew()->SetDeviceName(L"Склад");
  list.SetCurrentNumber(1);
  struct Case {
    win::ScopedVariant value;
    int32_t result;
    int32_t current;
  };
  // A VT_I2 is refused even though its value 2 is a valid number; Adopt hands the variant over to
  // ScopedVariant.
  VARIANT small;
  VariantInit(&small);
  small.vt = VT_I2;
  small.iVal = 2;
  // 0 and 3 are outside the two devices, 1.5 is not whole, and a name matches in any letter case.
  Case cases[] = {
      {win::ScopedVariant::FromInt(0), 3, 1},       {win::ScopedVariant::FromInt(3), 3, 1},
      {win::ScopedVariant::FromDouble(1.5), 3, 1},  {win::ScopedVariant::Adopt(small), 3, 1},
      {win::ScopedVariant::FromDouble(2.0), 0, 2},  {win::ScopedVariant::FromInt(1), 0, 1},
      {win::ScopedVariant::FromText(L"СКЛАД"), 0, 2}, {win::ScopedVariant::FromText(L"нет"), 3, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.value.Type());
    EXPECT_EQ(list.SelectDevice(c.value.Get()), c.result);
    EXPECT_EQ(list.CurrentNumber, c.current);
  }
}

// Returns "(absent)" when the attribute is missing, so an expected empty text shows that the
// attribute was written empty.
std::wstring Attribute(config::XmlNode& document, const wchar_t* query, const wchar_t* name) {
  config::XmlNode node = config::SelectSingleNode(document, query);
  return config::GetAttributeByName(node, name, L"(absent)");
}

TEST_F(DevicesListTest, AddDeviceFromTextGivesText) {
  win::ScopedVariant document = win::ScopedVariant::FromText(kDocument);
  // AddDevice rewrites the document variant in place with the new device's document as text.
  ASSERT_EQ(list.AddDevice(*document.Ptr(), false), 0);
  ASSERT_EQ(list.Count(), 1);
  TDeviceItem* device = list.GetDevice(0);
  EXPECT_EQ(config::GlobalIdToText(device->DeviceId), kCode);
  EXPECT_EQ(device->DeviceName(), L"Склад");
  EXPECT_EQ(device->GetPropertyText(L"Использовать"), L"0");
  // Properties that the document omits keep the model defaults.
  EXPECT_EQ(device->GetPropertyText(L"Неразделяемое"), L"0") << "the model default stays";
  EXPECT_EQ(device->GetPropertyText(L"Порт"), L"COM7");

  ASSERT_EQ(document.Type(), VT_BSTR);
  config::XmlNode written = config::ParseXmlText(win::BstrText(document.Get().bstrVal));
  EXPECT_EQ(Attribute(written, L"/Устройство", L"Код"), kCode);
  // The written document carries the base model's code and an empty КодТо4киДоступа.
  EXPECT_EQ(Attribute(written, L"/Устройство", L"КодМодели"), config::GlobalIdToText(kBase));
  EXPECT_EQ(Attribute(written, L"/Устройство", L"КодТо4киДоступа"), L"");
  EXPECT_EQ(Attribute(written, L"//Параметр[@Идентификатор=\"Порт\"]", L"Зна4ение"), L"COM7");
}

// Given a DOM, AddDevice puts a different DOM object back into the variant.
TEST_F(DevicesListTest, AddDeviceFromDomGivesDomAndTheListDocumentCopiesEach) {
  config::XmlNode source = config::ParseXmlText(kDocument);
  win::ScopedVariant document = win::ScopedVariant::FromDispatch(source.Get());
  ASSERT_EQ(list.AddDevice(*document.Ptr(), false), 0);
  ASSERT_EQ(document.Type(), VT_DISPATCH);
  EXPECT_NE(document.Get().pdispVal, source.Get()) << "the new device's own document";
  config::XmlNode written = config::XmlNode::FromVariant(document.Get());
  EXPECT_EQ(Attribute(written, L"/Устройство", L"Наименование"), L"Склад");
  list.AddNew();

  win::ScopedVariant all;
  win::ScopedVariant selector = win::ScopedVariant::FromInt(0);
  // Selector 0 gives an EquList document that holds one Устройство element per device.
  ASSERT_EQ(list.GetDevicesXml(selector.Get(), all.Put()), 0);
  config::XmlNode equ = config::XmlNode::FromVariant(all.Get());
  config::XmlNode root = config::DocumentElement(equ);
  EXPECT_EQ(config::XmlNodeName(root), L"EquList");
  config::XmlNode items = config::SelectNodes(equ, L"/EquList/Устройство");
  EXPECT_EQ(config::NodeListItems(items).size(), 2u);

  win::ScopedVariant unknown = win::ScopedVariant::FromText(L"{00000000-0000-0000-0000-000000000001}");
  win::ScopedVariant none;
  // An unknown code returns 3 and leaves the output empty; a known code returns that device's
  // document with Устройство as its root.
  EXPECT_EQ(list.GetDevicesXml(unknown.Get(), none.Put()), 3);
  EXPECT_TRUE(none.IsEmpty());
  win::ScopedVariant by_code = win::ScopedVariant::FromText(kCode);
  win::ScopedVariant one;
  ASSERT_EQ(list.GetDevicesXml(by_code.Get(), one.Put()), 0);
  config::XmlNode single = config::XmlNode::FromVariant(one.Get());
  EXPECT_EQ(Attribute(single, L"/Устройство", L"Наименование"), L"Склад");
}

// A device whose settings dialog is cancelled.
class CancellingDevice : public TDeviceItem {
 public:
  using TDeviceItem::TDeviceItem;
  // ShowSettings returns -1, as a cancelled settings dialog does.
  int32_t ShowSettings() override { return -1; }
};

TEST_F(DevicesListTest, CancelledOrFailingAddLeavesTheListAsItWas) {
  TDevicesList cancelling([](TDevicesList& l) { return new CancellingDevice(l); });
  win::ScopedVariant document = win::ScopedVariant::FromText(kDocument);
  // With settings requested, the cancel makes AddDevice return -1, add no device and leave the
  // document text untouched.
  EXPECT_EQ(cancelling.AddDevice(*document.Ptr(), true), -1);
  EXPECT_EQ(cancelling.Count(), 0);
  EXPECT_EQ(win::BstrText(document.Get().bstrVal), kDocument) << "the document is unchanged";

  win::ScopedVariant bad = win::ScopedVariant::FromText(
      L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" КодМодели=\"нет\"/>");
  // An unknown model code throws, and the device made for it is removed again.
  EXPECT_THROW(list.AddDevice(*bad.Ptr(), false), services::Exception);
  EXPECT_EQ(list.Count(), 0) << "no half-read device stays";
}

// DropForeignDevices on the list's own thread removes nothing; called on another thread, it
// removes the device that thread added.
TEST_F(DevicesListTest, DevicesOfAnotherThreadGoWhenItsCallEnds) {
  list.AddNew();
  list.DropForeignDevices();
  EXPECT_EQ(list.Count(), 1) << "the list's own thread removes nothing";
  TDeviceItem* own = list.GetDevice(0);
  std::thread([&] {
    list.AddNew();
    EXPECT_EQ(list.Count(), 2);
    list.DropForeignDevices();
  }).join();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetDevice(0), own);
}

TEST_F(DevicesListTest, DeviceListDocumentUpdatesKnownDevicesAndAddsNewOnes) {
  win::ScopedVariant first = win::ScopedVariant::FromText(kDocument);
  list.AddDevice(*first.Ptr(), false);
  win::ScopedVariant document = win::ScopedVariant::FromText(
      L"<Система><Оборудование>"
      L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" Наименование=\"Новое\"/>"
      L"<Устройство Код=\"{22222222-2222-3333-4444-555555555555}\" Наименование=\"Второе\"/>"
      L"<Устройство Код=\"{33333333-2222-3333-4444-555555555555}\" КодМодели=\"нет\"/>"
      L"</Оборудование></Система>");
  // Loading goes element by element: the first element updates the device with the same code, the
  // second adds a device, and the third throws on its model code.
  EXPECT_THROW(list.LoadDevicesFromXml(document.Get()), services::Exception);
  ASSERT_EQ(list.Count(), 2) << "the failing element's new device goes, the ones before stay";
  EXPECT_EQ(list.GetDevice(0)->DeviceName(), L"Новое");
  EXPECT_EQ(list.GetDevice(1)->DeviceName(), L"Второе");
  win::ScopedVariant number = win::ScopedVariant::FromInt(1);
  // A numeric variant in place of a document returns 0.
  EXPECT_EQ(list.LoadDevicesFromXml(number.Get()), 0);
}

TEST_F(DevicesListTest, DevicesReadBeforeAnElementWithABadCodeStay) {
  const wchar_t* const names[] = {L"Первое", L"Второе", L"Третье"};
  const wchar_t* const codes[] = {L"{11111111-2222-3333-4444-555555555555}",
                                  L"{22222222-2222-3333-4444-555555555555}",
                                  L"{33333333-2222-3333-4444-555555555555}"};
  // The bad code moves through each position; the devices before it stay in order, and no device
  // after it is read.
  for (int bad = 0; bad < 3; ++bad) {
    SCOPED_TRACE(bad);
    list.ClearDevices();
    std::wstring text = L"<EquList>";
    for (int i = 0; i < 3; ++i) {
      text += L"<Устройство Код=\"";
      text += i == bad ? L"не код" : codes[i];
      text += L"\" Наименование=\"";
      text += names[i];
      text += L"\"/>";
    }
    text += L"</EquList>";
    win::ScopedVariant document = win::ScopedVariant::FromText(text);
    EXPECT_THROW(list.LoadDevicesFromXml(document.Get()), services::Exception);
    ASSERT_EQ(list.Count(), bad) << "every device before the bad element stays";
    for (int i = 0; i < bad; ++i) EXPECT_EQ(list.GetDevice(i)->DeviceName(), names[i]);
  }
}

// Returns an empty pointer for null input or when the interface is not supported, so devices can
// be compared by their IPluDevice pointers.
win::ComPtr<IPluDevice> AsDevice(IUnknown* unknown) {
  win::ComPtr<IPluDevice> device;
  if (unknown) unknown->QueryInterface(automation::kIidPluDevice, device.PutVoid());
  return device;
}

TEST_F(DevicesListTest, ModelOperationsHandOutDevicesAndDropHalfReadOnes) {
  config::XmlNode source = config::ParseXmlText(kDocument);
  win::ScopedVariant document = win::ScopedVariant::FromDispatch(source.Get());
  win::ComPtr<IUnknown> opened;
  // OpenDeviceByDocument adds a device for an unknown code and reuses the device with that code on
  // a second call; FindDeviceByDocument hands out the same device.
  list.OpenDeviceByDocument(document.Get(), 0, opened.Put());
  ASSERT_TRUE(opened);
  ASSERT_EQ(list.Count(), 1);
  win::ComPtr<IUnknown> again, found;
  list.OpenDeviceByDocument(document.Get(), 0, again.Put());
  EXPECT_EQ(list.Count(), 1) << "the device with that code is reused";
  list.FindDeviceByDocument(document.Get(), 0, found.Put());
  EXPECT_EQ(AsDevice(found.Get()).Get(), AsDevice(opened.Get()).Get());

  config::XmlNode bad = config::ParseXmlText(
      L"<Устройство Код=\"{99999999-2222-3333-4444-555555555555}\" КодМодели=\"нет\"/>");
  win::ScopedVariant failing = win::ScopedVariant::FromDispatch(bad.Get());
  win::ComPtr<IUnknown> none;
  // Open and Insert both throw on an unknown model code, leave the count at 1 and leave the output
  // pointer null.
  EXPECT_THROW(list.OpenDeviceByDocument(failing.Get(), 0, none.Put()), services::Exception);
  EXPECT_THROW(list.InsertDeviceByDocument(failing.Get(), 0, none.Put()), services::Exception);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(none);
}

TEST_F(DevicesListTest, HostHeldDeviceOutlivesItsRemoval) {
  TDeviceItem* item = list.AddNew();
  item->SetDeviceName(L"Склад");
  win::ComPtr<IPluDevice> device;
  ASSERT_EQ(item->QueryInterface(automation::kIidPluDevice, device.PutVoid()), S_OK);
  // The test calls through the vtable as a C client would.
  const IPluDeviceVtbl* slots = device->lpVtbl;

  VARIANT_BOOL on = 0;
  ASSERT_EQ(slots->GetSwitchedOn(device.Get(), &on), S_OK);
  // The base device reports itself switched on as VARIANT_TRUE.
  EXPECT_EQ(on, VARIANT_TRUE);
  int32_t result = 7;
  ASSERT_EQ(slots->ShowSettings(device.Get(), &result), S_OK);
  EXPECT_EQ(result, 0);

  result = 7;
  // Remove returns 0 and takes the device out of the list; a second call still succeeds and
  // changes nothing.
  ASSERT_EQ(slots->Remove(device.Get(), &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(slots->Remove(device.Get(), &result), S_OK) << "a second removal does nothing";
  // After the removal the list holds no reference, and only the test's ComPtr keeps the item
  // alive.
  EXPECT_EQ(item->RefCount(), 1) << "only the host's reference is left";

  win::ScopedVariant settings;
  // A removed device still writes its settings document with its name and model code.
  ASSERT_EQ(slots->GetSettings(device.Get(), settings.Put()), S_OK);
  config::XmlNode written = config::XmlNode::FromVariant(settings.Get());
  EXPECT_EQ(Attribute(written, L"/Устройство", L"Наименование"), L"Склад");
  EXPECT_EQ(Attribute(written, L"/Устройство", L"КодМодели"), config::GlobalIdToText(kBase));
  std::wstring text;
  item->ErrorText(4, text);
  EXPECT_EQ(text, L"Ошибка. Код №4");

  // A null output pointer gives E_UNEXPECTED.
  EXPECT_EQ(slots->GetSettings(device.Get(), nullptr), E_UNEXPECTED);
}

}  // namespace
}  // namespace devices
