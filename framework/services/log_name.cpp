// The log-name protocol: the host mutex, the published class, the copy and the fallback.
#include "framework/services/log_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/services/exceptions.h"
#include "framework/services/log_folder.h"

namespace services {
namespace {

constexpr char kLogHostMutexPrefix[] = "_com.nexor.baselog.host_";

std::string ModuleFileName(HMODULE module) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string WithoutExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string WithoutFolder(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return std::string();
  return std::string(name, size);
}

// "_<computer>_<session>.log", the end of every name this unit makes.
std::string NameSuffix(FunctionBinder bind) {
  std::string suffix = "_";
  suffix += ComputerName();
  suffix += '_';
  suffix += std::to_string(SessionNumber(bind));
  suffix += ".log";
  return suffix;
}

}  // namespace

std::string LogHostMutexName(DWORD process_id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06lX", static_cast<unsigned long>(process_id));
  return kLogHostMutexPrefix + std::string(digits);
}

DWORD SessionNumber(FunctionBinder bind) noexcept {
  using ProcessIdToSessionIdFn = BOOL(WINAPI*)(DWORD, DWORD*);
  FARPROC address = nullptr;
  try {
    address = bind("kernel32.dll", "ProcessIdToSessionId");
  } catch (const Exception&) {
    // A system without sessions: the name carries the agreed stand-in.
    return kUnknownSession;
  }
  if (!address) return kUnknownSession;
  auto session_of = reinterpret_cast<ProcessIdToSessionIdFn>(reinterpret_cast<void (*)()>(address));
  DWORD session = 0;
  if (!session_of(GetCurrentProcessId(), &session)) return kUnknownSession;
  return session;
}

void StoreLogFileName(char (&area)[kLogFileNameSize], std::string_view name) noexcept {
  std::memset(area, 0, sizeof area);
  std::memcpy(area, name.data(), std::min(name.size(), sizeof area - 1));
}

// This runs from the module's initialisation, under the system's loader lock. Everything it
// calls lives in kernel32, user32, advapi32 and shell32, which the module imports statically
// and which are therefore initialised before this runs; it starts no thread and waits for
// none, and the only library it may look up is kernel32, which is always loaded. The lock is
// also what makes the mutex test and the class registration one step: no other module of
// the process can start in between.
TBaseLog::TBaseLog(HMODULE module, FunctionBinder bind) noexcept : module_(module) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, LogHostMutexName(GetCurrentProcessId()).c_str());
  const DWORD error = GetLastError();
  win::ScopedHandle created(mutex);
  // A mutex that cannot be created at all is taken as held by someone else too: a second
  // would-be host would fail to register the class and end the process.
  if (created.IsValid() && error != ERROR_ALREADY_EXISTS) {
    host_mutex_ = std::move(created);
    StartAsHost(bind);
    return;
  }
  if (CopyPublishedName()) return;
  StoreLogFileName(log_file_name_, WithoutExtension(ModuleFileName(nullptr)) + NameSuffix(bind));
}

TBaseLog::~TBaseLog() {
  // The class goes first: a module that finds the mutex gone must not find the class either.
  if (class_registered_) UnregisterClassA(kLogDataClassName, module_);
  host_mutex_.Reset();
}

void TBaseLog::StartAsHost(FunctionBinder bind) {
  const std::string folder = LogFolder();
  CreateLogFolder(folder);
  GrantEveryoneFullAccess(folder);
  StoreLogFileName(
      log_file_name_,
      folder + WithoutExtension(WithoutFolder(ModuleFileName(module_))) + NameSuffix(bind));

  WNDCLASSEXA data_class{};
  data_class.cbSize = sizeof data_class;
  data_class.style = CS_GLOBALCLASS;
  data_class.lpfnWndProc = reinterpret_cast<WNDPROC>(static_cast<void*>(log_file_name_));
  data_class.hInstance = module_;
  data_class.lpszClassName = kLogDataClassName;
  if (!RegisterClassExA(&data_class)) {
    // Ended outright rather than through ExitProcess: this runs inside the loader, and
    // the other modules (this one half-initialised) must not run their detach code now.
    TerminateProcess(GetCurrentProcess(), GetLastError());
  }
  class_registered_ = true;
}

bool TBaseLog::CopyPublishedName() {
  WNDCLASSEXA data_class{};
  data_class.cbSize = sizeof data_class;
  if (!GetClassInfoExA(module_, kLogDataClassName, &data_class)) return false;
  const char* published = reinterpret_cast<const char*>(data_class.lpfnWndProc);
  if (!published) return false;
  std::memcpy(log_file_name_, published, sizeof log_file_name_);
  // A foreign host's area is read as it stands, but this copy always ends within its bounds.
  log_file_name_[kLogFileNameSize - 1] = '\0';
  return true;
}

}  // namespace services
