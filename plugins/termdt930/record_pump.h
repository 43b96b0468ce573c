// Window messages during a long transfer: the host's windows stay responsive, and host calls
// may arrive, without a round of the message queue after every one of 100,000 records.
#pragma once

#include <windows.h>

#include "framework/config/utilities.h"

namespace termdt930 {

// Pumps after the first record, then once the tick counter has moved on by kIntervalMs since
// the last pump: a transfer of any length lets the messages waiting at its start through.
class RecordPump {
 public:
  static constexpr DWORD kIntervalMs = 10;

  void AfterRecord() noexcept {
    const DWORD now = GetTickCount();
    // Unsigned difference: correct across the counter's wrap.
    if (pumped_ && now - last_ < kIntervalMs) return;
    pumped_ = true;
    last_ = now;
    config::ProcessAllMessages();
  }

 private:
  bool pumped_ = false;
  DWORD last_ = 0;
};

}  // namespace termdt930
