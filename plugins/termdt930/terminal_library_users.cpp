// Counting the users of the terminal library binding.
#include "plugins/termdt930/terminal_library_users.h"

#include "plugins/termdt930/terminal_library.h"

namespace termdt930 {
namespace {

// Every call of the plug-in runs on the host's thread that makes it, and the count changes only
// inside such calls and at load and unload: no lock is needed.
int users = 0;

}  // namespace

TerminalLibraryUse& TerminalLibraryUse::operator=(TerminalLibraryUse&& other) noexcept {
  if (this != &other) {
    Reset();
    held_ = other.held_;
    other.held_ = false;
  }
  return *this;
}

bool TerminalLibraryUse::Acquire() {
  if (held_) return true;
  if (users == 0 && !LoadTerminalLibrary()) return false;
  ++users;
  held_ = true;
  return true;
}

void TerminalLibraryUse::Reset() noexcept {
  if (!held_) return;
  held_ = false;
  if (--users == 0) UnloadTerminalLibrary();
}

int TerminalLibraryUsers() { return users; }

}  // namespace termdt930
