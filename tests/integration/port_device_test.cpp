// termblank's devices as port-based devices, as the host sees them: switched on and off through
// their port manager's open flag, and port parameters that travel through their documents.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "pluhost/lib/host_value_table.h"
#include "support/termblank_session.h"

namespace {

using testsupport::HostVariant;
using testsupport::IntOf;
using testsupport::TextOf;
using testsupport::XmlOf;

// Fixture over the termblank session: ExpectSuccess shows the failing call's description, and
// SwitchedOn reads the current device's switched-on property as an integer (0 off, 1 on in the
// tests below).
class PortDevice : public testsupport::TermblankSession {
 protected:
  void ExpectSuccess(const pluhost::CallOutcome& outcome) {
    EXPECT_FALSE(outcome.failed) << testing::PrintToString(outcome.description);
  }
  int32_t SwitchedOn() { return IntOf(Get(L"УстройствоВключено").result); }
};

// Counts matches of `part`, overlapping ones included, because each search resumes one character
// after the last hit: "aaa" holds "aa" twice. Callers pass only non-empty parts.
size_t Occurrences(const std::wstring& text, const std::wstring& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::wstring ParameterElement(const std::wstring& name, const std::wstring& value) {
  return L"<Параметр Идентификатор=\"" + name + L"\" Зна4ение=\"" + value + L"\"/>";
}

// A new device starts off. Each way of switching must change the same flag: the Russian commands,
// the property, and the English command addressed to the device by its code.
TEST_F(PortDevice, SwitchingFollowsTheOpenFlag) {
  AddDevice(testsupport::kFirstDevice, L"Касса");
  EXPECT_EQ(SwitchedOn(), 0) << "a new device is off";

  pluhost::CallOutcome on = Call(L"Включить", {HostVariant::Int(1)});
  ExpectSuccess(on);
  // A successful switch-on answers 0.
  EXPECT_EQ(IntOf(on.result), 0);
  EXPECT_EQ(SwitchedOn(), 1);

  ExpectSuccess(Call(L"Выключить", {HostVariant::Int(0)}));
  EXPECT_EQ(SwitchedOn(), 0);
  EXPECT_EQ(IntOf(Get(L"Результат").result), 0);

  // Switched on through the property, and by a task addressing the device.
  ExpectSuccess(Set(L"УстройствоВключено", HostVariant::Int(1)));
  EXPECT_EQ(SwitchedOn(), 1);
  // CallAs names the device explicitly, and "SwitchOff" is the English alias that IPluNames treats
  // like "Выключить".
  ExpectSuccess(CallAs(testsupport::kFirstDevice, L"SwitchOff", {HostVariant::Int(0)}));
  EXPECT_EQ(SwitchedOn(), 0);
}

TEST_F(PortDevice, PortParametersRoundTripAsProperties) {
  // Values outside the dialog's tables (port 50, 14400 baud) included: they must come back.
  const std::vector<std::pair<std::wstring, std::wstring>> parameters = {
      {L"ComName", L"Bluetooth Serial (COM7)"},
      {L"ComNumber", L"50"},
      {L"Baud", L"14400"},
      {L"DataBits", L"7"},
      {L"StopBits", L"2"},
      {L"Parity", L"1"},
      {L"UseEventWord", L"0"},
      {L"RS485Mode", L"1"},
      {L"BaseAddress", L"888"},
      {L"InSize", L"1024"},
      {L"OutSize", L"2048"},
      {L"BufferFull", L"900"},
      {L"BufferResume", L"100"},
      {L"ControlDTR", L"1"},
      {L"ControlRTS", L"3"},
      {L"FlowControl", L"3"},
      {L"SWFlowOptions", L"2"},
      {L"XOnChar", L"1"},
      {L"XOffChar", L"4"},
      {L"TimeOutWrite", L"25"},
      {L"IsOpen", L"1"},
      {L"NetworkPrinterName", L"\\\\server\\printer"},
      {L"FileNamePrint", L"C:\\out\\print.txt"},
  };
  // The document is built by hand so that every listed parameter, including out-of-range ones,
  // reaches ДобавитьУстройство in a single element each.
  std::wstring document = L"<Устройство Код=\"" + std::wstring(testsupport::kFirstDevice) +
                          L"\" Наименование=\"Касса\"><Параметры>";
  for (const auto& [name, value] : parameters) {
    document += L"<Параметр Идентификатор=\"" + name + L"\" Значение=\"" + value + L"\"/>";
  }
  document += L"</Параметры></Устройство>";

  // ДобавитьУстройство hands the document back through its one argument, so the test can check
  // what the module kept.
  pluhost::CallOutcome added = Call(L"ДобавитьУстройство", {HostVariant::Text(document)});
  ExpectSuccess(added);
  ASSERT_EQ(added.args.size(), 1u);
  const std::wstring returned = TextOf(added.args[0]);
  // Selects device 1, the one just added, so that the switch commands below act on it.
  ExpectSuccess(Set(L"НомерУстройства", HostVariant::Int(1)));
  // Switching on reads the settings from the properties once more.
  ExpectSuccess(Call(L"Включить", {HostVariant::Int(1)}));
  ExpectSuccess(Call(L"Выключить", {HostVariant::Int(0)}));

  // Asks for the settings of the first device by its code; the second, empty argument comes back
  // holding the saved XML.
  pluhost::CallOutcome settings =
      Call(L"ПолучитьНастройкиXML", {HostVariant::Text(testsupport::kFirstDevice), HostVariant()});
  ExpectSuccess(settings);
  ASSERT_EQ(settings.args.size(), 2u);
  const std::wstring saved = XmlOf(settings.args[1]);

  pluhost::CallOutcome props = Call(L"ПолучитьСвойства", {HostVariant()});
  ExpectSuccess(props);
  pluhost::TableCells rows;
  ASSERT_EQ(props.args.size(), 1u);
  // The properties table comes back as a dispatch object in the by-reference argument; ReadTable
  // copies its cells row by row.
  ASSERT_EQ(props.args[0].Get().vt, VT_DISPATCH);
  ASSERT_TRUE(pluhost::ReadTable(props.args[0].Get().pdispVal, rows));

  for (const auto& [name, value] : parameters) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::wstring element = ParameterElement(name, value);
    EXPECT_EQ(Occurrences(returned, element), 1u) << testing::PrintToString(returned);
    EXPECT_EQ(Occurrences(saved, element), 1u) << testing::PrintToString(saved);
    // termblank enables no group of port parameters: they are the device's properties.
    int listed = 0;
    for (const auto& row : rows) {
      // Only seven-cell rows whose first cell is the parameter name count, and cell 4 is taken as
      // the value. Each parameter must appear in exactly one such row.
      if (row.size() == 7 && TextOf(row[0]) == name) {
        ++listed;
        EXPECT_EQ(TextOf(row[4]), value);
      }
    }
    EXPECT_EQ(listed, 1);
  }
}

// A device added without port parameters must keep none: the saved settings may not name any of
// the sampled ones.
TEST_F(PortDevice, ADocumentWithoutPortParametersGetsNone) {
  AddDevice(testsupport::kFirstDevice, L"Касса");
  pluhost::CallOutcome settings =
      Call(L"ПолучитьНастройкиXML", {HostVariant::Text(testsupport::kFirstDevice), HostVariant()});
  ExpectSuccess(settings);
  ASSERT_EQ(settings.args.size(), 2u);
  const std::wstring saved = XmlOf(settings.args[1]);
  // The surrounding quotes make each name match only as a whole attribute value, not as part of a
  // longer word.
  for (const wchar_t* name : {L"ComNumber", L"Baud", L"FlowControl", L"FileNamePrint"}) {
    EXPECT_EQ(Occurrences(saved, L"\"" + std::wstring(name) + L"\""), 0u)
        << testing::PrintToString(saved);
  }
}

}  // namespace
