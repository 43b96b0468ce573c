// The registration of the plug-in object's dispatcher, beside the parameter block it serves:
// both call entries (the guarded call here, the call entry in core) run whatever handler is
// registered, and the plug-in object registers itself from above.
#pragma once

namespace automation {

struct TParams;

// The plug-in object's dispatcher. It may throw; the entries decide what the host sees of a
// failure.
using CallHandler = bool (*)(TParams* block, void* caller);

void RegisterCallHandler(CallHandler handler) noexcept;
CallHandler RegisteredCallHandler() noexcept;
// What a call reports when no plug-in object has registered its handler (code 20000).
[[noreturn]] void RaiseNoCallHandler();

}  // namespace automation
