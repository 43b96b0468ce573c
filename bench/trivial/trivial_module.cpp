// The smallest module this toolchain makes, built and linked as the plug-ins are: the floor of
// loading a module and making its first call.
#include <cstdint>

extern "C" __declspec(dllexport) int32_t __stdcall Query() { return 17; }
