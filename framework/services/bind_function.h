// Functions of a system library looked up by name at run time, for calls that some systems
// may not offer.
#pragma once

#include <windows.h>

namespace services {

// The address of `function` in `library`. A library already in the process is taken as it is,
// any other is loaded (and stays loaded, since the address is handed out). Raises a plain
// Exception "Library not found: <library>" or "Function not found: <library>.<function>".
FARPROC BindFunction(const char* library, const char* function);

// The shape of BindFunction, so that callers can be given another binder (tests use one that
// fails).
using FunctionBinder = FARPROC (*)(const char* library, const char* function);

}  // namespace services
