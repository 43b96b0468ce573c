// The log file name that all modules of one process share. The first module of the process to
// start becomes the log-name host: it chooses the name and publishes the address of its copy
// through a global window class; every later module copies the name from there.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/services/bind_function.h"
#include "framework/win/scoped_handle.h"

namespace services {

// 8-bit, zero-terminated, at most 260 characters: other modules copy exactly this many bytes.
constexpr size_t kLogFileNameSize = 261;
// No window of this class is ever made; its window-procedure field carries the address of the
// host's name. It is registered and read with the 8-bit functions only: reading it with the
// other character set gives a conversion thunk instead of the address.
constexpr char kLogDataClassName[] = "_com.nexor.baselog.dataclass";
// The session number used when the system cannot say.
constexpr DWORD kUnknownSession = 9999;

// "_com.nexor.baselog.host_" followed by the process id in (at least six) upper-case hex digits.
std::string LogHostMutexName(DWORD process_id);

// The terminal-services session of this process, through ProcessIdToSessionId of kernel32.dll
// bound with `bind`; kUnknownSession when it cannot be bound or fails.
DWORD SessionNumber(FunctionBinder bind) noexcept;

// Puts the name into the area. A longer name is cut to the area's 260 characters so that the
// terminating zero always fits: nothing is written past the area's end.
void StoreLogFileName(char (&area)[kLogFileNameSize], std::string_view name) noexcept;

// One module's part in the protocol: construction is the module's start, destruction its end.
class TBaseLog {
 public:
  // Settles the name for `module`: as host (the folder, its access, the name from the module's
  // own file name, the published class), by copying the host's, or, when another module holds
  // the host role without a published class, beside the process's executable. If the class
  // cannot be registered, the process is ended: two modules would otherwise log to different
  // files without knowing it.
  explicit TBaseLog(HMODULE module, FunctionBinder bind = &BindFunction) noexcept;
  // The host unregisters the class and gives up the host role, so that a module loaded later
  // becomes host rather than reading a dangling address.
  ~TBaseLog();
  TBaseLog(const TBaseLog&) = delete;
  TBaseLog& operator=(const TBaseLog&) = delete;

  const char* LogFileName() const { return log_file_name_; }
  bool IsHost() const { return host_mutex_.IsValid(); }

 private:
  void StartAsHost(FunctionBinder bind);
  bool CopyPublishedName();

  HMODULE module_;
  win::ScopedHandle host_mutex_;
  bool class_registered_ = false;
  char log_file_name_[kLogFileNameSize] = {};
};

}  // namespace services
