// The USB printer list against printer interfaces registered in the test prefix. The program
// runs with the stand-in CFGMGR32.dll of the port tests, because Wine's device status query
// succeeds for every device: an instance id with "DISABLED" is disabled there, one with
// "NOSTATUS" has no status.
#include "plugins/termblank/usb_print_list.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/errors/exceptions.h"
#include "framework/win/scoped_device_info.h"
#include "tests/support/test_ports.h"

namespace termblank {
namespace {

struct FakePrinter {
  const char* enumerator;
  const char* location;     // null: the device has none
  const char* description;  // null: the device has none
  bool active;
};

// Names no other test uses; the devices persist in the prefix until removed.
const FakePrinter kPrinters[] = {
    {"PLUUSBPRN", "Порт_#0001.Концентратор_#0002", "Принтер чеков USB", true},
    {"PLUUSBPRNBARE", nullptr, nullptr, true},
    {"PLUUSBPRNDISABLED", "Port_#0003.Hub_#0001", "Disabled printer", false},
    {"PLUUSBPRNNOSTATUS", "Port_#0004.Hub_#0001", "Unplugged printer", false},
};

bool RegisterPrinter(const FakePrinter& printer) {
  return testsupport::RegisterUsbPrinter(
      {printer.enumerator, printer.location, printer.description});
}

void RemovePrinters() {
  for (const FakePrinter& printer : kPrinters) testsupport::RemoveDevices(printer.enumerator);
}

// The code page 1251 text of a UTF-8 literal, as the setup API's 8-bit calls give it back.
std::string Ansi(const char* utf8) {
  wchar_t wide[256];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  char ansi[256];
  WideCharToMultiByte(CP_ACP, 0, wide, n, ansi, sizeof(ansi), nullptr, nullptr);
  return ansi;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); });
  return text;
}

// The index error: a plain (uncoded) exception with exactly this text.
std::wstring IndexErrorOf(void (*call)(const TUSBPrintList&, int32_t), const TUSBPrintList& list,
                          int32_t index) {
  try {
    call(list, index);
  } catch (const errors::ECodedException&) {
    return L"(a coded error)";
  } catch (const errors::Exception& e) {
    return e.Message();
  }
  return L"(nothing raised)";
}

TEST(TUSBPrintList, NoPrinterGivesTrueAndAnEmptyList) {
  RemovePrinters();
  TUSBPrintList list;
  EXPECT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), 0);
}

TEST(TUSBPrintList, ListsEveryPrinterWithPathTextsAndState) {
  RemovePrinters();
  // The Cyrillic texts are set through the 8-bit call, in the ANSI code page.
  std::string location0 = Ansi(kPrinters[0].location);
  std::string description0 = Ansi(kPrinters[0].description);
  for (const FakePrinter& printer : kPrinters) {
    FakePrinter ansi = printer;
    if (&printer == &kPrinters[0]) {
      ansi.location = location0.c_str();
      ansi.description = description0.c_str();
    }
    ASSERT_TRUE(RegisterPrinter(ansi)) << printer.enumerator << ": " << GetLastError();
  }
  TUSBPrintList list;
  ASSERT_TRUE(list.Refresh());
  ASSERT_EQ(list.Count(), static_cast<int32_t>(std::size(kPrinters)));
  for (size_t p = 0; p < std::size(kPrinters); ++p) {
    const FakePrinter& printer = kPrinters[p];
    SCOPED_TRACE(printer.enumerator);
    // The path is the interface's, in lower case: \\?\root#<enumerator>#0000#{class}.
    const std::string path = LowerCase(std::string("\\\\?\\root#") + printer.enumerator +
                                       "#0000#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
    int32_t found = -1;
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (list.ItemRef(i)->InterfacePath == path) found = i;
    }
    ASSERT_NE(found, -1) << "no record with the path " << path;
    TUSBPrintInfoRec record;
    list.GetItem(found, record);
    EXPECT_EQ(record.LocationText, p == 0 ? location0 : printer.location ? printer.location : "");
    EXPECT_EQ(record.DescriptionText, p == 0                ? description0
                                      : printer.description ? printer.description
                                                            : "");
    EXPECT_EQ(record.Active, printer.active);
  }
  // A second walk replaces the records instead of adding to them.
  ASSERT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), static_cast<int32_t>(std::size(kPrinters)));
  RemovePrinters();
}

TEST(TUSBPrintList, IndexOutsideTheListRaisesTheIndexText) {
  RemovePrinters();
  ASSERT_TRUE(RegisterPrinter(kPrinters[1]));
  TUSBPrintList list;
  ASSERT_TRUE(list.Refresh());
  ASSERT_EQ(list.Count(), 1);
  auto get_item = [](const TUSBPrintList& l, int32_t i) {
    TUSBPrintInfoRec record;
    l.GetItem(i, record);
  };
  auto item_ref = [](const TUSBPrintList& l, int32_t i) { l.ItemRef(i); };
  const std::wstring text = L"Ошибка: \r\nНеверный индекс устройства";
  for (int32_t index : {1, -1, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(IndexErrorOf(get_item, list, index), text);
    EXPECT_EQ(IndexErrorOf(item_ref, list, index), text);
  }
  RemovePrinters();
}

TEST(TUSBPrintList, ARecordTakenWithItemRefOutlivesTheList) {
  RemovePrinters();
  ASSERT_TRUE(RegisterPrinter(kPrinters[2]));
  TUSBPrintList::Record kept;
  {
    auto list = std::make_unique<TUSBPrintList>();
    ASSERT_TRUE(list->Refresh());
    ASSERT_EQ(list->Count(), 1);
    kept = list->ItemRef(0);
    list->Clear();
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->DescriptionText, "Disabled printer");
  EXPECT_FALSE(kept->Active);
  RemovePrinters();
}

}  // namespace
}  // namespace termblank
