// The call entry handed to the host: failures travel as a structured exception.
#include <windows.h>

#include <cstring>
#include <string>

#include "framework/automation/params.h"
#include "framework/core/call_entry.h"
#include "framework/services/error_boundary.h"

namespace core {
namespace {

// The message stays readable after the host has unwound, until the next failing call on the
// same thread. It is kept in place in the thread's own storage, which the module gives back
// when the thread ends or the module unloads: no allocation of its own outlives the module. A
// thread-local object with a destructor would make the runtime pin the module until the
// thread ends, so that a host's FreeLibrary would leave the plug-in loaded.
constexpr wchar_t kNoMessage[] = L"";
constexpr size_t kMessageCapacity = 2048;  // characters; a longer message is cut
thread_local wchar_t last_message[kMessageCapacity];

const wchar_t* KeepMessage(const std::wstring& message) noexcept {
  const size_t length = message.size() < kMessageCapacity ? message.size() : kMessageCapacity - 1;
  std::memcpy(last_message, message.c_str(), length * sizeof(wchar_t));
  last_message[length] = L'\0';
  return last_message;
}

}  // namespace

extern "C" uint8_t __stdcall CallEntry(automation::TParams* block, void* caller) noexcept {
  int32_t code = 0;
  bool failed = false;
  uint8_t result = 0;
  const wchar_t* message = kNoMessage;
  // Every C++ object of the call is gone when this block is left: the structured exception
  // below must not unwind through live destructors, which no C++ handler would run.
  try {
    CallHandler handler = RegisteredCallHandler();
    if (!handler) RaiseNoCallHandler();
    result = handler(block, caller) ? 1 : 0;
  } catch (...) {
    failed = true;
    code = services::CurrentExceptionCode();
    if (block) block->SetExceptionFromCurrent();
    message = KeepMessage(services::CurrentExceptionMessage());
  }
  if (!failed) return result;
  ULONG_PTR args[2] = {static_cast<ULONG_PTR>(static_cast<uint32_t>(code)),
                       reinterpret_cast<ULONG_PTR>(message)};
  RaiseException(kCallEntryExceptionCode, EXCEPTION_NONCONTINUABLE, 2, args);
  return 0;
}

}  // namespace core
