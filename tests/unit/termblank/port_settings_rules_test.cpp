// The pure rules behind the port settings dialog: which device an entry stands for, when a port
// name counts as chosen, and what "По умолчанию" shows.
#include <gtest/gtest.h>

#include <string>

#include "plugins/termblank/port_availability.h"
#include "plugins/termblank/port_entries.h"
#include "plugins/termblank/port_settings.h"
#include "plugins/termblank/port_settings_dialog.h"

namespace termblank {
namespace {

// Port indexes 0 to 31 give "COM 1" to "COM 32" and 32 to 34 give LPT 1 to 3. Index 35 is USB, 36
// is the network printer and 37 is file printing. Index 38 yields an empty text.
TEST(PortEntries, TextsStandInTheOrderOfThePortCodes) {
  EXPECT_EQ(PortEntryText(0), L"COM 1");
  EXPECT_EQ(PortEntryText(31), L"COM 32");
  EXPECT_EQ(PortEntryText(32), L"LPT 1");
  EXPECT_EQ(PortEntryText(34), L"LPT 3");
  EXPECT_EQ(PortEntryText(35), L"USB Принтер");
  EXPECT_EQ(PortEntryText(36), L"Сетевой принтер");
  EXPECT_EQ(PortEntryText(37), L"Печать в файл");
  EXPECT_EQ(PortEntryText(38), L"");
}

// A COM entry yields "COMn", with letter case ignored, only when serial ports are allowed, and an
// LPT entry yields "LPTn" only when printers are allowed. The network entry yields its trimmed
// name under the printer flag. USB and file entries never yield a device.
TEST(PortEntries, CandidateDeviceOfAnEntry) {
  struct Case {
    const wchar_t* text;
    bool serial, printer;
    const wchar_t* network_name;
    const wchar_t* candidate;
  };
  const Case cases[] = {
      {L"COM 5", true, false, L"", L"COM5"},
      {L"COM 32", true, true, L"x", L"COM32"},
      {L"com 7", true, false, L"", L"COM7"},
      {L"LPT 2", false, true, L"", L"LPT2"},
      {L"Сетевой принтер", false, true, L"  \\\\srv\\p  ", L"\\\\srv\\p"},
      {L"USB Принтер", true, true, L"", L""},
      {L"COM 5", false, true, L"", L""},
      {L"LPT 1", true, false, L"", L""},
      {L"Печать в файл", true, false, L"PRN", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(PortCandidate(c.text, c.serial, c.printer, c.network_name), c.candidate);
  }
}

// A name counts as chosen only while the panel is visible and the text is neither empty nor
// contains "не задано" in any letter case, as in "Порт (не задано)".
TEST(PortEntries, NoPortNameInAnyLetterCase) {
  struct Case {
    bool panel_visible;
    const wchar_t* text;
    bool chosen;
  };
  const Case cases[] = {
      {true, L"Последовательный порт (COM6)", true},
      {true, L"не задано", false},
      {true, L"НЕ ЗАДАНО", false},
      {true, L"Не задано", false},
      {true, L"Порт (не задано)", false},
      {true, L"", false},
      {false, L"Последовательный порт (COM6)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(IsPortNameChosen(c.panel_visible, c.text), c.chosen);
  }
}

// A rate found in the table gives its index, for example 19200 gives 3 and 28800 gives 9. Text
// with no number, or empty text, falls back to 9600 at index 4. A number missing from the table
// gives -1.
TEST(PortSettingsDefaults, BaudRateFromTheModel) {
  EXPECT_EQ(BaudIndexForModelValue(L"19200"), 3);
  EXPECT_EQ(BaudIndexForModelValue(L"28800"), 9);
  EXPECT_EQ(BaudIndexForModelValue(L"Быстро"), 4) << "no number: 9600";
  EXPECT_EQ(BaudIndexForModelValue(L""), 4);
  EXPECT_EQ(BaudIndexForModelValue(L"14400"), -1) << "a rate outside the table selects nothing";
}

// ComName and FileNamePrint are kept, while the serial, flow and network-printer fields return to
// their defaults. The rate comes from the model value, 19200 at index 3. The second call shows
// that an identifier already set is kept, that kept_baud and kept_parity override the defaults for
// the rate and parity, and that is_open replaces IsOpen.
TEST(PortSettingsDefaults, SerialFieldsResetAndTheNameAndFileStay) {
  TComPortSennings current;
  current.ComName = L"Порт (COM6)";
  current.ComNumber = 36;
  current.Baud = 0;
  current.StopBits = 0;
  current.XOnChar = 1;
  current.InSize = 10;
  current.FlowControl = 0;
  current.ControlRTS = 2;
  current.NetworkPrinterName = L"\\\\srv\\p";
  current.FileNamePrint = L"C:\\out.txt";
  current.IsOpen = true;

  DefaultsSource source;
  source.free_device_name = L"Проба 2";
  source.model_baud = L"19200";
  TComPortSennings defaults = DefaultPortSettings(current, source);
  EXPECT_EQ(defaults.ComName, L"Порт (COM6)");
  EXPECT_EQ(defaults.FileNamePrint, L"C:\\out.txt");
  EXPECT_EQ(defaults.DeviceIdentifier, L"Проба 2") << "an empty identifier gets the free name";
  EXPECT_EQ(defaults.ComNumber, 0);
  EXPECT_EQ(defaults.Baud, 3);
  EXPECT_EQ(defaults.StopBits, 1);
  EXPECT_EQ(defaults.XOnChar, 17);
  EXPECT_EQ(defaults.InSize, 4096);
  EXPECT_EQ(defaults.FlowControl, 2);
  EXPECT_EQ(defaults.ControlRTS, 0);
  EXPECT_EQ(defaults.NetworkPrinterName, L"");
  EXPECT_TRUE(defaults.IsOpen) << "without the device's own IsOpen the flag stays";

  current.DeviceIdentifier = L"Склад";
  source.kept_baud = 7;
  source.kept_parity = 2;
  source.is_open = false;
  defaults = DefaultPortSettings(current, source);
  EXPECT_EQ(defaults.DeviceIdentifier, L"Склад");
  EXPECT_EQ(defaults.Baud, 7) << "a disabled list keeps its selection";
  EXPECT_EQ(defaults.Parity, 2);
  EXPECT_FALSE(defaults.IsOpen);
}

}  // namespace
}  // namespace termblank
