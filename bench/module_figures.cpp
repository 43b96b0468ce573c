// Loading a plug-in module and making its first call, beside a trivial module of the same
// toolchain and link options loaded and called the same way. Each module is unloaded again
// between loads, outside the timing.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/figure.h"
#include "framework/win/scoped_handle.h"
#include "tests/support/test_paths.h"

namespace {

// The host process has the system libraries that the modules import loaded long before it
// loads a plug-in. Held here too, so that each load measures the module itself and not the
// loading and unloading of those libraries along with it.
void HoldSystemLibraries() {
  static const bool held = [] {
    for (const wchar_t* name :
         {L"advapi32.dll", L"cfgmgr32.dll", L"comctl32.dll", L"comdlg32.dll", L"gdi32.dll",
          L"ole32.dll", L"oleaut32.dll", L"setupapi.dll", L"shell32.dll", L"shlwapi.dll",
          L"user32.dll", L"version.dll", L"winspool.drv"})
      LoadLibraryW(name);
    return true;
  }();
  (void)held;
}

// Milliseconds for LoadLibrary and the first call, "Query" (the host's first call too).
double LoadAndCall(const std::wstring& module) {
  HoldSystemLibraries();
  const double start = bench::Now();
  win::ScopedHmodule loaded(LoadLibraryW(module.c_str()));
  if (!loaded) {
    std::printf("%ls did not load\n", module.c_str());
    return 0;
  }
  using Query = int32_t(__stdcall*)();
  auto query = reinterpret_cast<Query>(GetProcAddress(loaded.Get(), "Query"));
  if (query) query();
  const double elapsed = bench::Now() - start;
  // The unload is not part of the figure: the module's object pauses on its way out.
  loaded.Reset();
  return elapsed * 1e3;
}

// Several loads a run, so one run is not a single timer reading.
double Repeated(const std::wstring& module) {
  constexpr int kLoads = 20;
  double total = 0;
  for (int i = 0; i < kLoads; ++i) total += LoadAndCall(module);
  return total / kLoads;
}

const bool registered =
    bench::Register({"module load and first call (termblank.plu)", "ms",
                     [] { return Repeated(testsupport::BesideTestProgram(L"termblank.plu")); },
                     [] { return Repeated(testsupport::BesideTestProgram(L"trivial_module.dll")); },
                     7}) &&
    bench::Register({"module load and first call (termdt930.plu)", "ms",
                     [] { return Repeated(testsupport::BesideTestProgram(L"termdt930.plu")); },
                     [] { return Repeated(testsupport::BesideTestProgram(L"trivial_module.dll")); },
                     7});

}  // namespace
