// Run-time lookup of a library function, with the two plain error texts.
#include "framework/services/bind_function.h"

#include <string>

#include "framework/services/exceptions.h"
#include "framework/win/text.h"

namespace services {

FARPROC BindFunction(const char* library, const char* function) {
  HMODULE module = GetModuleHandleA(library);
  // Never freed: the caller keeps the address for as long as the module lives.
  if (!module) module = LoadLibraryA(library);
  if (!module) RaisePlain(L"Library not found: " + win::AnsiToWide(library));
  FARPROC address = GetProcAddress(module, function);
  if (!address) {
    RaisePlain(L"Function not found: " + win::AnsiToWide(library) + L"." +
               win::AnsiToWide(function));
  }
  return address;
}

}  // namespace services
