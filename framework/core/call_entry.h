// The plug-in's call entry: the way the host reaches the registered handler that lets a
// failure reach it as a structured exception (the guarded call is the other way).
#pragma once

#include <cstdint>

#include "framework/automation/call_handler.h"

namespace core {

// The registration lives beside the parameter block (automation/call_handler.h); the plug-in
// object and the call entry use it by these names.
using automation::CallHandler;
using automation::RaiseNoCallHandler;
using automation::RegisterCallHandler;
using automation::RegisteredCallHandler;

// The entry handed out by IPluginControl.GetCallEntry: a failure is recorded in the block
// and then raised to the host as a structured exception (code 0xE0504C55).
extern "C" uint8_t __stdcall CallEntry(automation::TParams* block, void* caller) noexcept;

constexpr uint32_t kCallEntryExceptionCode = 0xE0504C55;

}  // namespace core
