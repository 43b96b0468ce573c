// hrpsim: prepares and inspects the state of the simulated terminal behind Hrp.dll.
#include <windows.h>
// shellapi.h needs the types that windows.h declares.
#include <shellapi.h>

#include <string>
#include <vector>

#include "simulator/tool/hrpsim_commands.h"

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return hrpsim::RunTool(args);
}
