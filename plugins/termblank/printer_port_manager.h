// TPrinterPortManager: the printer output of a port-based device: its device, its progress
// callback and the output handle, which nothing in this system opens.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/win/scoped_handle.h"

namespace termblank {

class TPrinterPortManager {
 public:
  using ProgressCallback = void (*)(void* device, int32_t done, int32_t total);

  TPrinterPortManager() = default;
  // Flushes and closes the output handle if it is open.
  ~TPrinterPortManager();
  TPrinterPortManager(const TPrinterPortManager&) = delete;
  TPrinterPortManager& operator=(const TPrinterPortManager&) = delete;

  // Neither is owned; the device sets them after creating its port manager and clears them
  // before freeing it.
  void* Device = nullptr;
  ProgressCallback Progress = nullptr;

  bool HasOutput() const { return output_.IsValid(); }

 private:
  win::ScopedFileHandle output_;
};

}  // namespace termblank
