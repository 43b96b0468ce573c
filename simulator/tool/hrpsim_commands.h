// The commands of hrpsim, the tool that prepares and inspects the simulated terminal's state.
#pragma once

#include <string>
#include <vector>

namespace hrpsim {

// Runs one command line (without the program name); prints to the standard output, errors to
// the standard error. Returns the exit status: 0 done, 1 the command failed, 2 bad usage.
int RunTool(const std::vector<std::wstring>& args);

}  // namespace hrpsim
