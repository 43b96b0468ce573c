// The folder that holds the process's log files: where it is, creating it, and opening it to
// everyone, since the modules of one machine may run under different accounts.
#pragma once

#include <string>

namespace services {

// The common application-data folder (the user's own when that cannot be had) followed by
// "HBEquipment\LOGs\"; it always ends with a backslash.
std::string LogFolder();

// Creates the folder with every missing parent. Failures are ignored: a log name is chosen
// whether or not its folder could be made.
void CreateLogFolder(const std::string& folder) noexcept;

// Unless the folder's access list already allows Everyone exactly generic-all, adds an entry
// that does, inherited by sub-folders and files. Failures are ignored.
void GrantEveryoneFullAccess(const std::string& folder) noexcept;

}  // namespace services
