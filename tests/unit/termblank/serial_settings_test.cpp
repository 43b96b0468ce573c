// The pure conversion of serial settings to and from the DCB, and the flow-control presets.
// The line settings that a pseudo-terminal cannot keep (data bits 5-7, parity, DTR/RTS, custom
// rates) are checked here, on the DCB that the port hands to the system.
#include "plugins/termblank/serial_settings.h"

#include <gtest/gtest.h>

namespace termblank {
namespace {

// The DCB a port would hand over, with XonLim, XoffLim and fAbortOnError set away from zero. The
// tests can then see which fields ToDcb keeps and which it overwrites. fAbortOnError starts TRUE
// so the defaults test can show that ToDcb clears it.
DCB BaseDcb() {
  DCB dcb = {};
  dcb.DCBlength = sizeof(dcb);
  dcb.XonLim = 2048;
  dcb.XoffLim = 512;
  dcb.fAbortOnError = TRUE;
  return dcb;
}

// One case changes a single setting group away from the defaults, then checks the DCB fields it
// must land in. Both members are plain function pointers, so the lambdas in the table capture
// nothing.
struct DcbCase {
  const char* name;
  void (*change)(SerialSettings&);
  void (*expect)(const DCB&);
};

// The default values (8 data bits, one stop bit, 9600) are checked by the defaults test instead.
// Even, mark and space parity check only the Parity field, not fParity.
const DcbCase kDcbCases[] = {
    {"data bits 5", [](SerialSettings& s) { s.data_bits = 5; },
     [](const DCB& d) { EXPECT_EQ(d.ByteSize, 5); }},
    {"data bits 6", [](SerialSettings& s) { s.data_bits = 6; },
     [](const DCB& d) { EXPECT_EQ(d.ByteSize, 6); }},
    {"data bits 7", [](SerialSettings& s) { s.data_bits = 7; },
     [](const DCB& d) { EXPECT_EQ(d.ByteSize, 7); }},
    {"no parity", [](SerialSettings& s) { s.parity = Parity::kNone; },
     [](const DCB& d) {
       // With no parity the fParity flag stays off, while odd parity below turns it on.
       EXPECT_EQ(d.Parity, NOPARITY);
       EXPECT_FALSE(d.fParity);
     }},
    {"odd parity", [](SerialSettings& s) { s.parity = Parity::kOdd; },
     [](const DCB& d) {
       EXPECT_EQ(d.Parity, ODDPARITY);
       EXPECT_TRUE(d.fParity);
     }},
    {"even parity", [](SerialSettings& s) { s.parity = Parity::kEven; },
     [](const DCB& d) { EXPECT_EQ(d.Parity, EVENPARITY); }},
    {"mark parity", [](SerialSettings& s) { s.parity = Parity::kMark; },
     [](const DCB& d) { EXPECT_EQ(d.Parity, MARKPARITY); }},
    {"space parity", [](SerialSettings& s) { s.parity = Parity::kSpace; },
     [](const DCB& d) { EXPECT_EQ(d.Parity, SPACEPARITY); }},
    {"stop bits 1.5", [](SerialSettings& s) { s.stop_bits = StopBits::kOneAndHalf; },
     [](const DCB& d) { EXPECT_EQ(d.StopBits, ONE5STOPBITS); }},
    {"stop bits 2", [](SerialSettings& s) { s.stop_bits = StopBits::kTwo; },
     [](const DCB& d) { EXPECT_EQ(d.StopBits, TWOSTOPBITS); }},
    {"DTR enable", [](SerialSettings& s) { s.dtr_control = DtrControl::kEnable; },
     [](const DCB& d) { EXPECT_EQ(d.fDtrControl, DTR_CONTROL_ENABLE); }},
    {"DTR handshake", [](SerialSettings& s) { s.dtr_control = DtrControl::kHandshake; },
     [](const DCB& d) { EXPECT_EQ(d.fDtrControl, DTR_CONTROL_HANDSHAKE); }},
    {"RTS disable", [](SerialSettings& s) { s.rts_control = RtsControl::kDisable; },
     [](const DCB& d) { EXPECT_EQ(d.fRtsControl, RTS_CONTROL_DISABLE); }},
    {"RTS handshake with CTS flow",
     [](SerialSettings& s) {
       // RTS handshake and CTS flow are separate settings, set together here, and each must reach
       // its own DCB field.
       s.rts_control = RtsControl::kHandshake;
       s.cts_flow = true;
     },
     [](const DCB& d) {
       EXPECT_EQ(d.fRtsControl, RTS_CONTROL_HANDSHAKE);
       EXPECT_TRUE(d.fOutxCtsFlow);
     }},
    {"RTS toggle", [](SerialSettings& s) { s.rts_control = RtsControl::kToggle; },
     [](const DCB& d) { EXPECT_EQ(d.fRtsControl, RTS_CONTROL_TOGGLE); }},
    {"custom rate 14400", [](SerialSettings& s) { SetBaud(s, 14400); },
     [](const DCB& d) { EXPECT_EQ(d.BaudRate, 14400u); }},
    {"custom rate 28800", [](SerialSettings& s) { SetBaud(s, 28800); },
     [](const DCB& d) { EXPECT_EQ(d.BaudRate, 28800u); }},
    {"custom rate 250000", [](SerialSettings& s) { SetBaud(s, 250000); },
     [](const DCB& d) { EXPECT_EQ(d.BaudRate, 250000u); }},
    {"XON/XOFF input only with own characters",
     [](SerialSettings& s) {
       // Only the input direction is on, so fOutX must stay off. The characters 'A' and 'B' must
       // reach the DCB unchanged.
       s.xon_xoff_in = true;
       s.xon_char = 'A';
       s.xoff_char = 'B';
     },
     [](const DCB& d) {
       EXPECT_TRUE(d.fInX);
       EXPECT_FALSE(d.fOutX);
       EXPECT_EQ(d.XonChar, 'A');
       EXPECT_EQ(d.XoffChar, 'B');
     }},
};

TEST(SerialSettingsDcb, EachFieldLandsInItsDcbFieldAndReadsBack) {
  for (const DcbCase& c : kDcbCases) {
    // All cases share one loop, so the trace names the case in any failure.
    SCOPED_TRACE(c.name);
    SerialSettings settings;
    c.change(settings);
    const DCB dcb = ToDcb(settings, BaseDcb());
    c.expect(dcb);
    // fBinary is expected set whatever the case changed.
    EXPECT_TRUE(dcb.fBinary);
    // What the settings do not own stays as the port had it.
    EXPECT_EQ(dcb.XonLim, 2048);
    EXPECT_EQ(dcb.XoffLim, 512);
    // Reading the DCB back must give the very settings written, so every field round-trips.
    EXPECT_EQ(FromDcb(dcb, settings), settings);
  }
}

TEST(SerialSettingsDcb, DefaultsAre9600EightNoneOneWithoutFlowControl) {
  const DCB dcb = ToDcb(SerialSettings{}, BaseDcb());
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  // All four flow flags are off, for input and output, software and hardware.
  EXPECT_FALSE(dcb.fInX || dcb.fOutX || dcb.fOutxCtsFlow || dcb.fOutxDsrFlow);
  // A line error must not make every later read fail until it is cleared.
  EXPECT_FALSE(dcb.fAbortOnError);
}

// Whether a rate is fixed depends on a list, not on size: 14400 is fixed but 28800 is custom, and
// 300 is fixed.
TEST(SerialSettingsDcb, RatesOnTheFixedListAreFixedOthersCustom) {
  const struct {
    uint32_t rate;
    BaudKind kind;
  } cases[] = {{9600, BaudKind::kFixed},  {115200, BaudKind::kFixed}, {300, BaudKind::kFixed},
               {14400, BaudKind::kFixed}, {28800, BaudKind::kCustom}, {250000, BaudKind::kCustom},
               {1, BaudKind::kCustom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    SerialSettings settings;
    SetBaud(settings, c.rate);
    EXPECT_EQ(settings.baud_kind, c.kind);
    DCB dcb = ToDcb(settings, BaseDcb());
    // FromDcb starts from default settings here, so the kind it gives comes only from the DCB's
    // BaudRate and must match what SetBaud chose.
    EXPECT_EQ(FromDcb(dcb, SerialSettings{}).baud_kind, c.kind);
  }
}

TEST(SerialSettingsFlowControl, PresetsSetTheFlowFieldsAndAreRecognised) {
  // The start mixes handshake lines with XON/XOFF input, which matches no preset. So
  // FlowControlOf(start) is kCustom, and each preset must overwrite every flow field.
  SerialSettings start;
  start.dtr_control = DtrControl::kHandshake;
  start.rts_control = RtsControl::kHandshake;
  start.xon_xoff_in = true;

  const SerialSettings hardware = WithFlowControl(start, FlowControl::kHardware);
  EXPECT_EQ(hardware.rts_control, RtsControl::kHandshake);
  EXPECT_TRUE(hardware.cts_flow);
  // The hardware preset clears XON/XOFF input even though the start had it on.
  EXPECT_FALSE(hardware.xon_xoff_in || hardware.xon_xoff_out);
  EXPECT_EQ(FlowControlOf(hardware), FlowControl::kHardware);

  const SerialSettings software = WithFlowControl(start, FlowControl::kSoftware);
  EXPECT_TRUE(software.xon_xoff_in && software.xon_xoff_out);
  EXPECT_FALSE(software.cts_flow || software.dsr_flow);
  // No handshake line is left waiting on a handshake that nobody performs.
  EXPECT_EQ(software.dtr_control, DtrControl::kEnable);
  EXPECT_EQ(software.rts_control, RtsControl::kEnable);
  EXPECT_EQ(FlowControlOf(software), FlowControl::kSoftware);

  const SerialSettings none = WithFlowControl(start, FlowControl::kNone);
  EXPECT_FALSE(none.xon_xoff_in || none.xon_xoff_out || none.cts_flow || none.dsr_flow);
  // The none preset moves RTS from handshake to plain enable.
  EXPECT_EQ(none.rts_control, RtsControl::kEnable);
  EXPECT_EQ(FlowControlOf(none), FlowControl::kNone);

  // kCustom leaves the settings exactly as given.
  EXPECT_EQ(WithFlowControl(start, FlowControl::kCustom), start);
  EXPECT_EQ(FlowControlOf(start), FlowControl::kCustom);
  // The defaults count as no flow control, matching the flags checked in the defaults test.
  EXPECT_EQ(FlowControlOf(SerialSettings{}), FlowControl::kNone);
}

}  // namespace
}  // namespace termblank
