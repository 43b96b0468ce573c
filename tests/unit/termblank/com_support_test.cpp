// TComSupport: how the numbers of the port settings land in the port's settings, its two
// refusals, and its close.
#include "plugins/termblank/com_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "tests/support/serial_line.h"

namespace termblank {
namespace {

// A new object starts closed, with nothing pending, and its port has 8192-byte input and output
// buffers.
TEST(TComSupport, NewPortIsClosedWithBuffersOf8192) {
  TComSupport com;
  EXPECT_FALSE(com.IsConnected());
  EXPECT_EQ(com.PendingOutput(), 0);
  EXPECT_EQ(com.Port().Settings().input_buffer_size, 8192u);
  EXPECT_EQ(com.Port().Settings().output_buffer_size, 8192u);
}

// The number goes into the name unchanged, with no offset, whether it has one, two or three
// digits.
TEST(TComSupport, PortNumberNamesThePort) {
  TComSupport com;
  for (const auto& [number, name] :
       {std::pair{12, L"COM12"}, std::pair{3, L"COM3"}, std::pair{201, L"COM201"}}) {
    com.SetPortNumber(number);
    EXPECT_EQ(com.Port().Settings().port_name, name);
  }
}

// Listed rates are kFixed, while rates outside the list, such as 14400 and 28800, become kCustom.
// In both cases baud_rate holds the number itself.
TEST(TComSupport, ListedRatesAreFixedEveryOtherRateIsCustom) {
  const struct {
    int32_t rate;
    BaudKind kind;
  } cases[] = {{115200, BaudKind::kFixed}, {57600, BaudKind::kFixed}, {38400, BaudKind::kFixed},
               {19200, BaudKind::kFixed},  {9600, BaudKind::kFixed},  {4800, BaudKind::kFixed},
               {2400, BaudKind::kFixed},   {1200, BaudKind::kFixed},  {300, BaudKind::kFixed},
               {14400, BaudKind::kCustom}, {28800, BaudKind::kCustom}};
  TComSupport com;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    com.SetBaudRate(c.rate);
    EXPECT_EQ(com.Port().Settings().baud_kind, c.kind);
    // The cast is needed because the port holds the rate unsigned.
    EXPECT_EQ(com.Port().Settings().baud_rate, static_cast<uint32_t>(c.rate));
  }
}

TEST(TComSupport, LineSettingsMapOntoThePort) {
  TComSupport com;
  // Data bits 5 to 8 are copied to the port unchanged.
  for (int32_t bits : {8, 7, 6, 5}) {
    com.SetDataBits(bits);
    EXPECT_EQ(com.Port().Settings().data_bits, bits);
  }
  // The stop-bits code 2 gives kTwo and 1 gives kOne.
  com.SetStopBits(2);
  EXPECT_EQ(com.Port().Settings().stop_bits, StopBits::kTwo);
  com.SetStopBits(1);
  EXPECT_EQ(com.Port().Settings().stop_bits, StopBits::kOne);
  // Parity codes 0 to 4 index this array in order: none, odd, even, mark, space.
  const Parity parities[] = {Parity::kNone, Parity::kOdd, Parity::kEven, Parity::kMark,
                             Parity::kSpace};
  for (int32_t code = 0; code < 5; ++code) {
    com.SetParity(code);
    EXPECT_EQ(com.Port().Settings().parity, parities[code]) << code;
  }
  com.SetXonChar('A');
  com.SetXoffChar('B');
  EXPECT_EQ(com.Port().Settings().xon_char, 'A');
  EXPECT_EQ(com.Port().Settings().xoff_char, 'B');
}

// Mode 0 sets neither direction, 1 receive only, 2 transmit only, and 3 both.
TEST(TComSupport, SoftwareFlowModesAndOutOfRangeModes) {
  const struct {
    int32_t mode;
    bool in, out;
  } cases[] = {{3, true, true},  {0, false, false}, {1, true, false}, {2, false, true},
               {4, false, true}, {-1, false, true}};  // outside 0-3: the mode before stays
  // One object serves every case, in order, so the out-of-range modes 4 and -1 are checked against
  // the state left by mode 2.
  TComSupport com;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    com.SetSoftwareFlow(c.mode);
    EXPECT_EQ(com.Port().Settings().xon_xoff_in, c.in);
    EXPECT_EQ(com.Port().Settings().xon_xoff_out, c.out);
  }
}

// The flow preset clears the software flags set earlier, but the DTR and RTS choices made before
// it survive: code 2 gives kEnable and code 3 gives kToggle.
TEST(TComSupport, FlowPresetAfterSoftwareFlowDecidesTheFlowFields) {
  TComSupport com;
  com.SetSoftwareFlow(3);
  com.SetDtrControl(2);
  com.SetRtsControl(3);
  com.SetFlowControl(2);  // none: the manager's default preset, applied last
  const SerialSettings& s = com.Port().Settings();
  EXPECT_FALSE(s.xon_xoff_in || s.xon_xoff_out);
  EXPECT_EQ(s.dtr_control, DtrControl::kEnable);
  EXPECT_EQ(s.rts_control, RtsControl::kToggle);
  // Preset 0 and the out-of-range 7 both read back as kHardware.
  com.SetFlowControl(0);
  EXPECT_EQ(FlowControlOf(com.Port().Settings()), FlowControl::kHardware);
  com.SetFlowControl(7);
  EXPECT_EQ(FlowControlOf(com.Port().Settings()), FlowControl::kHardware);
}

// Each case calls a setter through a member pointer with a value outside its range: data bits
// accept 5 to 8, stop bits accept 1 or 2.
TEST(TComSupport, RejectedDataAndStopBitsRaiseTheirNamesAndChangeNothing) {
  const struct {
    void (TComSupport::*setter)(int32_t);
    int32_t value;
    const wchar_t* message;
  } cases[] = {{&TComSupport::SetDataBits, 9, L"SetDataBits"},
               {&TComSupport::SetDataBits, 4, L"SetDataBits"},
               {&TComSupport::SetDataBits, 0, L"SetDataBits"},
               {&TComSupport::SetStopBits, 0, L"SetStopBits"},
               {&TComSupport::SetStopBits, 3, L"SetStopBits"}};
  TComSupport com;
  // A snapshot taken before any rejected call, compared once all cases have run.
  const SerialSettings before = com.Port().Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A coded error is caught and reported separately, so only a plain errors::Exception carrying
    // the setter's name passes.
    try {
      (com.*c.setter)(c.value);
      ADD_FAILURE() << "nothing raised";
    } catch (const errors::ECodedException&) {
      ADD_FAILURE() << "a coded error, where a plain one is due";
    } catch (const errors::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(com.Port().Settings(), before);
}

// Each of these setters accepts its value without touching the port's settings.
TEST(TComSupport, IgnoredSettersLeaveThePortAlone) {
  TComSupport com;
  const SerialSettings before = com.Port().Settings();
  com.SetReserved(0);
  com.SetUseEventWord(true);
  com.SetRS485Mode(true);
  com.SetBaseAddress(0x3F8);
  com.SetInSize(4096);
  com.SetOutSize(4096);
  com.SetBufferFull(100);
  com.SetBufferResume(10);
  EXPECT_EQ(com.Port().Settings(), before);
}

// Closing a port that was never opened skips the pause that an open port's close waits out.
TEST(TComSupport, CloseOfAPortNeverOpenedReturnsAtOnce) {
  TComSupport com;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) com.Close();
  // Twenty paused closes would take 200 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// Collects what the receive callback passes. count is atomic because the callback runs on the
// port's reader thread while the test polls it. port and characters are read only after Close.
struct Arrival {
  TComSupport* port = nullptr;
  std::atomic<int32_t> count{0};
  std::string characters;
};

// Casts the opaque data pointer back to the Arrival it was registered with. The count adds up and
// the text appends, so several arrivals accumulate.
void Record(void* data, TComSupport& port, int32_t count, std::string_view characters) {
  auto* arrival = static_cast<Arrival*>(data);
  arrival->port = &port;
  arrival->count += count;
  arrival->characters.append(characters);
}

TEST(TComSupportLine, ArrivalsReachTheCallbackAndAnOpenPortClosesAfterAPause) {
  // The relay provides the other end of COM7, and the test cannot run without it.
  testsupport::SerialLine line(testsupport::RelayScriptPath(), L"COM7");
  ASSERT_TRUE(line.IsReady()) << "the pseudo-terminal relay did not come up";
  TComSupport com;
  Arrival arrival;
  com.SetReceiveCallback(&Record, &arrival);
  // Number 7 names the port COM7, matching the relay's end.
  com.SetPortNumber(7);
  com.Port().Open();
  ASSERT_TRUE(com.IsConnected());
  com.SetBaudRate(19200);  // applied to the open port
  // ReadBack takes the settings from the open port itself, not from the stored copy.
  EXPECT_EQ(com.Port().ReadBack().baud_rate, 19200u);

  ASSERT_TRUE(line.Send("12345"));
  // Polls every 10 ms, for at most 300 rounds (3 s), until all five characters have been counted.
  for (int i = 0; i < 300 && arrival.count < 5; ++i) Sleep(10);
  ASSERT_TRUE(com.IsConnected());
  // The pause counts on the system's tick counter, which advances in steps of about 16 ms
  // (under Windows as under Wine): measured by another clock it may seem shorter.
  const DWORD start = GetTickCount();
  com.Close();
  // The pause is checked against the same tick counter it is timed by, with a floor of 10 ms.
  EXPECT_GE(GetTickCount() - start, 10u);
  EXPECT_FALSE(com.IsConnected());
  // Read only after Close, which has joined the reader that wrote it.
  EXPECT_EQ(arrival.port, &com);
  EXPECT_EQ(arrival.count, 5);
  EXPECT_EQ(arrival.characters, "12345");
}

}  // namespace
}  // namespace termblank
