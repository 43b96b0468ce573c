// The serial port against a real line: a pseudo-terminal linked as COM7 of the test prefix, its
// other end read and written by the test (tests/support/serial_line.h). What a pseudo-terminal
// cannot keep (data bits 5-7, parity, DTR/RTS, custom rates) is checked on the DCB instead
// (serial_settings_test.cpp).
#include "plugins/termblank/serial_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "tests/support/serial_line.h"

namespace termblank {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kLinePort[] = L"COM7";

// The code the system gave when opening the port failed; 0 when it opened.
DWORD OpenError(const std::wstring& name) {
  SerialPort port;
  SerialSettings settings;
  settings.port_name = name;
  port.SetSettings(settings);
  try {
    port.Open();
  } catch (const ESerialPortError& e) {
    EXPECT_NE(e.Message().find(name), std::wstring::npos) << "message names the port";
    EXPECT_FALSE(port.Connected());
    return e.SystemError();
  }
  return 0;
}

class SerialLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line_.IsReady()) << "the pseudo-terminal relay did not come up";
    SerialSettings settings;
    settings.port_name = kLinePort;
    port_.SetSettings(settings);
    port_.Open();
    ASSERT_TRUE(port_.Connected());
  }

  testsupport::SerialLine line_{testsupport::RelayScriptPath(), kLinePort};
  SerialPort port_;
};

TEST_F(SerialLineTest, StandardRatesReadBackFromTheLine) {
  for (uint32_t rate : {115200u, 57600u, 38400u, 19200u, 9600u, 4800u, 2400u, 1200u, 300u}) {
    SCOPED_TRACE(rate);
    SerialSettings settings = port_.Settings();
    SetBaud(settings, rate);
    port_.SetSettings(settings);
    EXPECT_EQ(port_.ReadBack().baud_rate, rate);
  }
}

TEST_F(SerialLineTest, StopBitsAndXonXoffReadBackFromTheLine) {
  for (StopBits stop_bits : {StopBits::kTwo, StopBits::kOne}) {
    SerialSettings settings = port_.Settings();
    settings.stop_bits = stop_bits;
    port_.SetSettings(settings);
    EXPECT_EQ(port_.ReadBack().stop_bits, stop_bits);
  }
  const struct {
    bool in, out;
    char xon, xoff;
  } cases[] = {{false, false, 17, 19},
               {true, false, 'A', 'B'},
               {false, true, 17, 19},
               {true, true, 'A', 'B'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in << " out " << c.out);
    SerialSettings settings = port_.Settings();
    settings.xon_xoff_in = c.in;
    settings.xon_xoff_out = c.out;
    settings.xon_char = c.xon;
    settings.xoff_char = c.xoff;
    port_.SetSettings(settings);
    const SerialSettings line = port_.ReadBack();
    EXPECT_EQ(line.xon_xoff_in, c.in);
    EXPECT_EQ(line.xon_xoff_out, c.out);
    EXPECT_EQ(line.xon_char, c.xon);
    EXPECT_EQ(line.xoff_char, c.xoff);
  }
}

TEST_F(SerialLineTest, WrittenBytesReachTheOtherSideUnchanged) {
  const std::string bytes("AT\r\n\x00\x11\x13\xff", 8);
  port_.Write(bytes);
  EXPECT_EQ(line_.Receive(bytes.size(), 3s), bytes);
}

TEST_F(SerialLineTest, ArrivingBytesComeThroughTheReceiveHandlerUntilClose) {
  std::mutex lock;
  std::condition_variable arrived;
  std::string received;
  std::atomic<DWORD> handler_thread{0};
  port_.SetReceiveHandler([&](std::string_view bytes) {
    handler_thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(lock);
    received.append(bytes);
    arrived.notify_all();
  });
  // A request first: under Wine the reader's read keeps waiting once the port has written, and
  // the answer must still come through.
  port_.Write("ping");
  ASSERT_EQ(line_.Receive(4, 3s), "ping");
  const std::string sent = "0123456789\r\n";
  ASSERT_TRUE(line_.Send(sent));
  {
    std::unique_lock<std::mutex> guard(lock);
    arrived.wait_for(guard, 3s, [&] { return received.size() >= sent.size(); });
    EXPECT_EQ(received, sent);
  }
  EXPECT_NE(handler_thread.load(), GetCurrentThreadId()) << "delivered from the reader thread";

  // Close returns only after the reader has ended: nothing is delivered afterwards.
  port_.Close();
  EXPECT_FALSE(port_.Connected());
  const size_t before = received.size();
  line_.Send("late");
  Sleep(100);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(received.size(), before);
}

TEST_F(SerialLineTest, AHandlerThatRaisesEndsTheReadingNotTheProcess) {
  std::atomic<int> calls{0};
  port_.SetReceiveHandler([&](std::string_view) {
    ++calls;
    throw std::runtime_error("handler failed");
  });
  ASSERT_TRUE(line_.Send("a"));
  for (int i = 0; i < 300 && calls == 0; ++i) Sleep(10);
  ASSERT_EQ(calls.load(), 1);
  ASSERT_TRUE(line_.Send("b"));
  Sleep(100);
  EXPECT_EQ(calls.load(), 1) << "reading goes on after the handler raised";
  port_.Close();
  // The next open reads again.
  port_.Open();
  ASSERT_TRUE(line_.Send("c"));
  for (int i = 0; i < 300 && calls == 1; ++i) Sleep(10);
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(SerialLineTest, ANewNameWhileOpenReopensThePortUnderIt) {
  SerialSettings settings = port_.Settings();
  settings.port_name = L"COM9";  // no link: the reopen fails and the port stays closed
  try {
    port_.SetSettings(settings);
    ADD_FAILURE() << "COM9 opened";
  } catch (const ESerialPortError& e) {
    EXPECT_EQ(e.SystemError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  EXPECT_FALSE(port_.Connected());
  settings.port_name = kLinePort;
  port_.SetSettings(settings);
  EXPECT_FALSE(port_.Connected()) << "a closed port is not opened by new settings";
  port_.Open();
  EXPECT_TRUE(port_.Connected());
}

TEST(SerialPortErrors, AMissingPortFailsWithFileNotFound) {
  // COM1 exists in the prefix (Wine links it to /dev/ttyS0), so the absent ports are others.
  for (const wchar_t* name : {L"COM9", L"COM31"}) {
    SCOPED_TRACE(testing::Message() << name);
    EXPECT_EQ(OpenError(name), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

// Runs a line of Python in the test prefix's environment and waits until `done` holds.
bool RunPythonUntil(const std::wstring& code, bool (*done)()) {
  if (!testsupport::StartLinuxProgram(L"Z:\\usr\\bin\\python3 -c \"" + code + L"\"")) return false;
  for (int i = 0; i < 100 && !done(); ++i) Sleep(50);
  return done();
}

// Under Wine a second exclusive open of a port succeeds, so a busy port is simulated by a port
// name linked to a folder, which fails with the code Windows gives for a busy port.
TEST(SerialPortErrors, ABusyPortFailsWithAccessDenied) {
  const std::wstring link = L"os.path.join(os.environ['WINEPREFIX'], 'dosdevices', 'com8')";
  ASSERT_TRUE(RunPythonUntil(L"import os; os.symlink('/tmp', " + link + L")", [] {
    return OpenError(L"COM8") != ERROR_FILE_NOT_FOUND;
  })) << "could not link COM8 to a folder";
  EXPECT_EQ(OpenError(L"COM8"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(RunPythonUntil(L"import os; os.unlink(" + link + L")",
                             [] { return OpenError(L"COM8") == ERROR_FILE_NOT_FOUND; }));
}

TEST(SerialPortErrors, CloseOfANeverOpenedPortDoesNothing) {
  SerialPort port;
  port.Close();
  EXPECT_FALSE(port.Connected());
  EXPECT_THROW(port.Write("x"), ESerialPortError);
}

}  // namespace
}  // namespace termblank
