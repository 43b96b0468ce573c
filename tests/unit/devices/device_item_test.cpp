// The device item: properties by name, switching on, the host's parameter table in both
// directions, and the property array.
#include <gtest/gtest.h>

#include <string>

#include "framework/automation/value_table.h"
#include "framework/config/global_id.h"
#include "framework/devices/devices_list.h"
#include "framework/services/exceptions.h"
#include "framework/win/dispatch.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_safearray.h"
#include "framework/win/scoped_variant.h"

namespace devices {
namespace {

// The base model that each fixture below registers under this id.
constexpr GUID kBase = {0xB49766DD, 0x5C96, 0x4181, {0xA4, 0xAE, 0x23, 0x51, 0x3F, 0x1A, 0x77, 0xC3}};

// Each test gets a fresh list with the base model registered, so each new device takes that
// model's defaults, type and name prefix.
class DeviceItemTest : public ::testing::Test {
 protected:
  DeviceItemTest() {
    // The registered name "Терминал" yields default device names such as "Терминал №1", and "ТСД"
    // is the equipment type that the first test reads back.
    list.Models.RegisterBaseModel(kBase, L"Терминал", 1, 0, 0, 0, 0, L"", L"DT930", L"ТСД",
                                  L"Терминалы сбора данных");
  }
  TDevicesList list;
};

// A device from AddNew is named, carries the list's two default properties and records the calling
// thread as its creator.
TEST_F(DeviceItemTest, NewDeviceTakesItsListsDefaults) {
  TDeviceItem* device = list.AddNew();
  EXPECT_EQ(device->DeviceName(), L"Терминал №1");
  // A fresh device has just these two properties; the parameter table and property array tests
  // below count on this.
  EXPECT_EQ(device->Properties.Count(), 2);
  EXPECT_EQ(device->GetPropertyText(L"Usable"), L"1");
  EXPECT_EQ(device->GetPropertyText(L"Неразделяемое"), L"0");
  EXPECT_EQ(device->DeviceInfo.EquipmentType, L"ТСД");
  EXPECT_EQ(device->DeviceInfo.ModelName, L"Терминал");
  EXPECT_EQ(device->CreatorThread, GetCurrentThreadId());
  EXPECT_FALSE(config::SameGlobalId(device->DeviceId, GUID{}));
  // On the base device UnsupportedCommandCode returns 1003.
  EXPECT_EQ(device->UnsupportedCommandCode(), 1003);
}

// Only "true" in any letter case and "1" read as true; "yes", "-1" and the empty text read as
// false.
TEST_F(DeviceItemTest, BooleanReadingOfTexts) {
  TDeviceItem* device = list.AddNew();
  const struct {
    const wchar_t* text;
    bool expected;
  } cases[] = {{L"true", true}, {L"TRUE", true}, {L"1", true},   {L"yes", false},
               {L"0", false},   {L"-1", false},  {L"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
    device->SetPropertyText(L"Флаг", c.text);
    // GetBool is asked with a lower-case name and still finds "Флаг", so the lookup by name
    // ignores letter case.
    EXPECT_EQ(device->GetBool(L"флаг"), c.expected);
    EXPECT_EQ(device->GetPropertyBool(L"Флаг"), c.expected);
  }
}

// A name that does not exist reads as zero, while a text that is not wholly a number throws from
// every numeric getter.
TEST_F(DeviceItemTest, NumbersByName) {
  TDeviceItem* device = list.AddNew();
  EXPECT_EQ(device->GetInteger(L"нет такого"), 0);
  EXPECT_EQ(device->GetFloat(L"нет такого"), 0.0);
  device->SetPropertyText(L"Число", L"12a");
  EXPECT_THROW(device->GetInteger(L"Число"), services::Exception);
  EXPECT_THROW(device->GetPropertyInteger(L"Число"), services::Exception);
  EXPECT_THROW(device->GetFloat(L"Число"), services::Exception);
  // GetFloat accepts both the dot and the comma as the decimal separator.
  for (const wchar_t* text : {L"1.5", L"1,5"}) {
    device->SetPropertyText(L"Число", text);
    EXPECT_EQ(device->GetFloat(L"Число"), 1.5) << testing::PrintToString(std::wstring(text));
  }
  device->SetPropertyText(L"Цена", L"2.5");
  // A currency value is the number scaled by 10000, so "2.5" gives 25000.
  EXPECT_EQ(device->GetPropertyCurrency(L"Цена"), 25000);
  // SetPropertyInteger stores the decimal text with its sign, so the text reader and the integer
  // reader agree.
  device->SetPropertyInteger(L"Порт", -7);
  EXPECT_EQ(device->GetPropertyText(L"Порт"), L"-7");
  EXPECT_EQ(device->GetPropertyInteger(L"Порт"), -7);
}

// Line breaks are stored escaped: "a\r\nb" is kept as a, backslash, n, b, and GetPropertyText
// turns it back into CR LF.
TEST_F(DeviceItemTest, ValuesAreStoredOnOneLine) {
  TDeviceItem* device = list.AddNew();
  device->SetPropertyText(L"Текст", L"a\r\nb");
  EXPECT_EQ(device->Properties.GetValueByName(L"Текст"), L"a\\nb");
  EXPECT_EQ(device->GetPropertyText(L"Текст"), L"a\r\nb");
  // A path that contains a backslash followed by "n" still reads back unchanged, so the unescaping
  // tells it apart from a stored line break.
  device->SetPropertyText(L"Путь", L"C:\\new\\file");
  EXPECT_EQ(device->GetPropertyText(L"Путь"), L"C:\\new\\file");

  // SetPropertyValue turns a boolean variant into "1" and a double into text with a comma, so 2.5
  // becomes "2,5".
  win::ScopedVariant yes = win::ScopedVariant::FromBool(true);
  device->SetPropertyValue(L"Флаг", yes.Get());
  EXPECT_EQ(device->GetPropertyText(L"Флаг"), L"1");
  win::ScopedVariant real = win::ScopedVariant::FromDouble(2.5);
  device->SetPropertyValue(L"Цена", real.Get());
  EXPECT_EQ(device->GetPropertyText(L"Цена"), L"2,5");
}

// SetLastError keeps a negative code as given; IsReady on the base device returns false, reports
// code 3 through its argument and records 3 as LastError.
TEST_F(DeviceItemTest, NegativeCodesAreStored) {
  TDeviceItem* device = list.AddNew();
  device->SetLastError(-1);
  EXPECT_EQ(device->LastError, -1);
  int32_t code = 0;
  EXPECT_FALSE(device->IsReady(code));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(device->LastError, 3);
}

// A driver whose switch-on fails without a code of its own.
class FailingDevice : public TDeviceItem {
 public:
  using TDeviceItem::TDeviceItem;
  // IsSwitchedOn reports the stored flag, so SetState sees the device as off and tries to open it.
  int32_t IsSwitchedOn() override { return SwitchedOn ? 1 : 0; }
  bool Open() override { return false; }
  // Counts the calls so the test can show that a failed open is followed by exactly one Close.
  bool Close() override {
    ++closes;
    return true;
  }
  int closes = 0;
};

// With Open returning false and no code set, SetState(1) records 3 in LastError, leaves SwitchedOn
// false and closes the device once.
TEST_F(DeviceItemTest, OpenFailingWithoutCodeReportsNoDevice) {
  TDevicesList failing([](TDevicesList& l) { return new FailingDevice(l); });
  auto* device = static_cast<FailingDevice*>(failing.AddNew());
  device->SetState(1);
  EXPECT_EQ(device->LastError, 3);
  EXPECT_FALSE(device->SwitchedOn);
  EXPECT_EQ(device->closes, 1) << "a failed switch-on is cleaned up";
}

// The base IsSwitchedOn reports on, so SetState(1) only clears LastError from 5 to 0 and never
// sets SwitchedOn; SetState(0) then leaves both as they are.
TEST_F(DeviceItemTest, BaseDeviceAlreadyOnChangesNothing) {
  TDeviceItem* device = list.AddNew();
  device->SetLastError(5);
  device->SetState(1);
  EXPECT_EQ(device->LastError, 0);
  EXPECT_FALSE(device->SwitchedOn) << "the base reports on already, so nothing is switched";
  device->SetState(0);
  EXPECT_FALSE(device->SwitchedOn);
  EXPECT_EQ(device->LastError, 0);
}

// Calls GetValue through dispatch with a zero-based row and column; a row past the end throws
// services::Exception, as the empty-device test shows.
win::ScopedVariant Cell(win::DispatchObject& table, LONG row, LONG column) {
  return table.Call(L"GetValue", {win::ArgInt(row), win::ArgInt(column)});
}

// Text cells come back as their text, and any other variant type becomes "(not text)" so that a
// wrong type fails the comparison visibly.
std::wstring CellText(win::DispatchObject& table, LONG row, LONG column) {
  win::ScopedVariant v = Cell(table, row, column);
  return v.Type() == VT_BSTR ? win::BstrText(v.Get().bstrVal) : L"(not text)";
}

// The list's default properties get a third entry that is read-only, typed Double, with an escaped
// line break in its description and "1,5" as its default; the device then sets its value to "2,5".
TEST_F(DeviceItemTest, ParameterTableDescribesNameAndEveryProperty) {
  config::TPropItem& p = list.DefaultProperties().Add();
  p.SetNameRu(L"Скорость");
  p.SetCaption(L"Скорость порта");
  p.SetTypeName(L"Double");
  p.SetDescription(L"строка1\\nстрока2");
  p.SetDefaultValue(L"1,5");
  p.SetReadOnly(true);
  TDeviceItem* device = list.AddNew();
  device->SetPropertyText(L"Скорость", L"2,5");

  win::ScopedVariant value;
  // ParameterTable returns 0 on success and fills the variant with a dispatch object.
  ASSERT_EQ(device->ParameterTable(value.Put()), 0);
  win::DispatchObject table = win::DispatchObject::FromVariant(value.Get());
  win::ScopedVariant rows = win::ScopedVariant::FromInt(0), columns = win::ScopedVariant::FromInt(0);
  // GetBounds writes the row and column counts through by-reference variants that point into rows
  // and columns.
  VARIANT r{}, c{};
  r.vt = c.vt = VT_VARIANT | VT_BYREF;
  r.pvarVal = rows.Ptr();
  c.pvarVal = columns.Ptr();
  table.Call(L"GetBounds", {r, c});
  // There are four rows (the device name, the two default properties, then "Скорость"), each with
  // seven columns.
  EXPECT_EQ(rows.Get().lVal, 4);
  EXPECT_EQ(columns.Get().lVal, 7);

  // Row 0 describes the device name: its identifier, its caption, the host type "Строка", the
  // current name and 1 in column 5.
  EXPECT_EQ(CellText(table, 0, 0), L"ИмяУстройства");
  EXPECT_EQ(CellText(table, 0, 1), L"Имя устройства");
  EXPECT_EQ(CellText(table, 0, 3), L"Строка");
  EXPECT_EQ(CellText(table, 0, 4), L"Терминал №1");
  EXPECT_EQ(Cell(table, 0, 5).Get().lVal, 1);
  // The integer property shows the host type "Число"; at its default, column 6 holds the integer 1
  // as VT_I4.
  EXPECT_EQ(CellText(table, 1, 3), L"Число") << "Integer is shown as a number";
  EXPECT_EQ(Cell(table, 1, 4).Get().lVal, 1);
  EXPECT_EQ(Cell(table, 1, 6).Get().vt, VT_I4) << "a value at its default";
  EXPECT_EQ(Cell(table, 1, 6).Get().lVal, 1);
  EXPECT_EQ(CellText(table, 2, 3), L"Число");
  EXPECT_EQ(CellText(table, 3, 0), L"Скорость");
  // The escaped description is handed out with a real CR LF.
  EXPECT_EQ(CellText(table, 3, 2), L"строка1\r\nстрока2");
  EXPECT_EQ(CellText(table, 3, 3), L"") << "Double has no host type";
  // A Double property is written as a double: the value 2.5 from "2,5", the read-only flag 1 in
  // column 5 and the default 1.5 from "1,5".
  EXPECT_EQ(Cell(table, 3, 4).Get().dblVal, 2.5);
  EXPECT_EQ(Cell(table, 3, 5).Get().lVal, 1);
  EXPECT_EQ(Cell(table, 3, 6).Get().dblVal, 1.5);
}

// With every property cleared, the table still has the device name row, and row 1 does not exist.
TEST_F(DeviceItemTest, ParameterTableOfDeviceWithoutPropertiesHasTheNameRow) {
  TDeviceItem* device = list.AddNew();
  device->Properties.Clear();
  win::ScopedVariant value;
  device->ParameterTable(value.Put());
  win::DispatchObject table = win::DispatchObject::FromVariant(value.Get());
  EXPECT_EQ(CellText(table, 0, 0), L"ИмяУстройства");
  EXPECT_THROW(Cell(table, 1, 0), services::Exception);
}

// A value table of seven columns, one row per entry.

win::ScopedVariant HostTable(std::initializer_list<std::initializer_list<VARIANT>> rows) {
  // The table has one row per entry and seven columns; cells are written left to right, so an
  // entry shorter than seven leaves the rest unset.
  win::ComPtr<automation::ISafeArray> table = automation::CreateValueTable();
  table->SetBounds(static_cast<LONG>(rows.size()), 7);
  LONG r = 0;
  for (const auto& row : rows) {
    LONG c = 0;
    for (const VARIANT& cell : row) table->SetValue(r, c++, cell);
    ++r;
  }
  return win::ScopedVariant::FromDispatch(table.Get());
}

// The columns are as ParameterTable writes them: identifier, caption, description, host type,
// value, read-only flag and default.
TEST_F(DeviceItemTest, ApplyingATableStoresValuesAndRefusesNonNumbers) {
  TDeviceItem* device = list.AddNew();
  // This 120-character name is longer than the 100 characters that a stored property name keeps.
  const std::wstring long_name(120, L'я');
  win::ScopedVariant t_name = win::ScopedVariant::FromText(L"имяустройства"),
                     t_new = win::ScopedVariant::FromText(L"Новое"),
                     t_long = win::ScopedVariant::FromText(long_name),
                     t_caption = win::ScopedVariant::FromText(L"Подпись"),
                     t_number = win::ScopedVariant::FromText(L"Число"),
                     t_text = win::ScopedVariant::FromText(L"Строка"),
                     t_multi = win::ScopedVariant::FromText(L"a\r\nb"),
                     t_comma = win::ScopedVariant::FromText(L"2,5"),
                     t_dot = win::ScopedVariant::FromText(L"2.5"),
                     t_abc = win::ScopedVariant::FromText(L"abc"),
                     empty = win::ScopedVariant::FromText(L""),
                     real = win::ScopedVariant::FromDouble(2.5), no = win::ScopedVariant::FromInt(0),
                     yes = win::ScopedVariant::FromInt(1);

  // Row 0's identifier differs from "ИмяУстройства" only in letter case, and it is still
  // recognised and skipped as the name row.
  win::ScopedVariant good = HostTable({
      {t_name.Get(), t_caption.Get(), empty.Get(), t_text.Get(), t_new.Get(), no.Get(), empty.Get()},
      {t_new.Get(), t_caption.Get(), empty.Get(), t_text.Get(), t_multi.Get(), no.Get(), empty.Get()},
      {t_long.Get(), t_caption.Get(), empty.Get(), t_number.Get(), t_comma.Get(), no.Get(), empty.Get()},
      {t_caption.Get(), t_caption.Get(), empty.Get(), t_number.Get(), real.Get(), no.Get(), empty.Get()},
      {t_number.Get(), t_caption.Get(), empty.Get(), t_number.Get(), t_abc.Get(), yes.Get(), empty.Get()},
  });
  EXPECT_EQ(device->ApplyParameterTable(good.Get()), 0);
  EXPECT_EQ(device->DeviceName(), L"Терминал №1") << "the name row is skipped";
  // "Новое" is created by the table, and its CR LF is stored escaped.
  EXPECT_EQ(device->Properties.GetValueByName(L"Новое"), L"a\\nb");
  // The long name is cut to its first 100 characters, and the full name finds nothing.
  EXPECT_EQ(device->Properties.GetValueByName(long_name.substr(0, 100)), L"2,5");
  EXPECT_EQ(device->Properties.Find(long_name), nullptr);
  // A "Число" row accepts a real variant and stores it as "2,5".
  EXPECT_EQ(device->Properties.GetValueByName(L"Подпись"), L"2,5") << "a real number as text";
  // Column 5 set to 1 marks the row read-only, and its "abc" is stored without the number check.
  EXPECT_EQ(device->Properties.GetValueByName(L"Число"), L"abc") << "read-only rows are not checked";

  // The same device as a table and back: the values survive the round trip.
  win::ScopedVariant own;
  // The device's own table re-applies its values over a later change, so "другое" gives way to
  // "a\r\nb" again.
  device->ParameterTable(own.Put());
  device->SetPropertyText(L"Новое", L"другое");
  device->ApplyParameterTable(own.Get());
  EXPECT_EQ(device->GetPropertyText(L"Новое"), L"a\r\nb");

  // Both "abc" and "2.5" are refused in a "Число" row, the dot form included.
  for (const win::ScopedVariant* bad : {&t_abc, &t_dot}) {
    win::ScopedVariant failing = HostTable({
        {t_new.Get(), t_caption.Get(), empty.Get(), t_text.Get(), t_comma.Get(), no.Get(), empty.Get()},
        {t_number.Get(), t_caption.Get(), empty.Get(), t_number.Get(), bad->Get(), no.Get(), empty.Get()},
        {t_new.Get(), t_caption.Get(), empty.Get(), t_text.Get(), t_abc.Get(), no.Get(), empty.Get()},
    });
    device->SetPropertyText(L"Число", L"было");
    try {
      // ApplyParameterTable throws ECodedException 20029, and its message names the caption
      // column's text, here "Подпись", not the identifier.
      device->ApplyParameterTable(failing.Get());
      ADD_FAILURE() << "no error";
    } catch (const services::ECodedException& e) {
      EXPECT_EQ(e.Code(), 20029);
      EXPECT_EQ(e.Message(), L"Неверный тип свойства [Подпись]");
    }
    // Rows are applied one at a time: the first row's "2,5" stays, the failing row leaves "было",
    // and the third row is never reached.
    EXPECT_EQ(device->GetPropertyText(L"Новое"), L"2,5") << "rows before the failure stay";
    EXPECT_EQ(device->GetPropertyText(L"Число"), L"было");
  }
}

// GetPropertyArray returns a two-dimensional VARIANT array; its first dimension holds eight fields
// per property and its second runs over the properties.
TEST_F(DeviceItemTest, PropertyArrayIsColumnsByRows) {
  TDeviceItem* device = list.AddNew();
  win::ScopedVariant array;
  ASSERT_TRUE(device->GetPropertyArray(array.Put()));
  ASSERT_EQ(array.Type(), VT_ARRAY | VT_VARIANT);
  win::SafearrayAccess<VARIANT> cells(array.Get().parray, 2, VT_VARIANT);
  EXPECT_EQ(cells.Count(1), 8);
  EXPECT_EQ(cells.Count(2), 2);
  // For the first property, field 0 is the name, field 1 holds 1 as a long and field 2 holds the
  // type name "Number".
  EXPECT_EQ(win::BstrText(cells.At(0, 0).bstrVal), L"Использовать");
  EXPECT_EQ(cells.At(1, 0).lVal, 1);
  EXPECT_EQ(win::BstrText(cells.At(2, 0).bstrVal), L"Number");
  // For the second property, field 4 is a VT_BOOL and field 7 is empty.
  EXPECT_EQ(cells.At(4, 1).vt, VT_BOOL);
  EXPECT_EQ(cells.At(7, 1).vt, VT_EMPTY);

  // With no properties the array still has one column, whose cells are empty.
  device->Properties.Clear();
  win::ScopedVariant none;
  device->GetPropertyArray(none.Put());
  win::SafearrayAccess<VARIANT> empty(none.Get().parray, 2, VT_VARIANT);
  EXPECT_EQ(empty.Count(2), 1);
  EXPECT_EQ(empty.At(0, 0).vt, VT_EMPTY);
}

}  // namespace
}  // namespace devices
