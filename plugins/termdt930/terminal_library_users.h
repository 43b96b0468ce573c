// The users of the module's one terminal library binding: the first to join binds Hrp.dll, the
// last to leave frees it, so no user ever loses the library under another.
#pragma once

namespace termdt930 {

// One user's share of the binding. A Casio device that is on holds one, so does an exchange
// while it runs (a device switched off or removed mid-exchange cannot unbind the library under
// it), and so will the settings dialog's connection test. Move-only; leaving is automatic.
class TerminalLibraryUse {
 public:
  TerminalLibraryUse() = default;
  ~TerminalLibraryUse() { Reset(); }
  TerminalLibraryUse(TerminalLibraryUse&& other) noexcept : held_(other.held_) {
    other.held_ = false;
  }
  TerminalLibraryUse& operator=(TerminalLibraryUse&& other) noexcept;
  TerminalLibraryUse(const TerminalLibraryUse&) = delete;
  TerminalLibraryUse& operator=(const TerminalLibraryUse&) = delete;

  // Joins the users; the first binds the library beside the module. False, holding nothing,
  // when binding failed (the file missing or an entry point absent). True at once when this
  // use already holds a share.
  bool Acquire();
  // Leaves; the last user frees the library.
  void Reset() noexcept;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

// How many shares are held now (for tests and the dialog's bookkeeping).
int TerminalLibraryUsers();

}  // namespace termdt930
