// The other end of a serial line for tests: a pseudo-terminal linked as a COM port of the test
// prefix by a small relay program (tests/unit/termblank/pty_line.py), whose master side this
// test program reads and writes through a local TCP connection.
#pragma once

#include <windows.h>
#include <winsock2.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/win/scoped_handle.h"

namespace testsupport {

// The relay program in the source tree (PLU_SOURCE_DIR, a Linux path, given by the build).
inline std::wstring RelayScriptPath() {
  const char* path = PLU_SOURCE_DIR "/tests/unit/termblank/pty_line.py";
  return std::wstring(path, path + strlen(path));
}

// Starts a Linux program (its path on drive Z:, as Wine runs it like a Windows one) and leaves
// it running; false when it cannot be started.
inline bool StartLinuxProgram(std::wstring command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  win::ScopedHandle thread(process.hThread);
  win::ScopedHandle started(process.hProcess);
  return true;
}

class SerialLine {
 public:
  // Links the port name (such as "COM7") to a new pseudo-terminal. IsReady() says whether the
  // relay came up within a few seconds.
  SerialLine(const std::wstring& relay_script, const std::wstring& port_name) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    if (!StartLinuxProgram(L"Z:\\usr\\bin\\python3 \"" + relay_script + L"\" " +
                           std::to_wstring(ntohs(address.sin_port)) + L" " + port_name)) {
      return;
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait = {10, 0};
    if (select(0, &ready, nullptr, nullptr, &wait) == 1)
      connection_ = accept(listener_, nullptr, nullptr);
  }
  ~SerialLine() {
    // Closing the connection makes the relay remove the link and end.
    if (connection_ != INVALID_SOCKET) closesocket(connection_);
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
  }
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  bool IsReady() const { return connection_ != INVALID_SOCKET; }

  // Bytes that arrive at the port.
  bool Send(std::string_view bytes) {
    return send(connection_, bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
  }
  // What the port wrote, until `count` bytes have come or the time is up.
  std::string Receive(size_t count, std::chrono::milliseconds patience) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + patience;
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(connection_, &ready);
      timeval wait = {0, 50000};
      if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
      char buffer[256];
      int n = recv(connection_, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      got.append(buffer, n);
    }
    return got;
  }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET connection_ = INVALID_SOCKET;
};

}  // namespace testsupport
