// The printer port manager's end: what it still holds goes out flushed.
#include "printer_port_manager.h"

namespace termblank {

TPrinterPortManager::~TPrinterPortManager() {
  Device = nullptr;
  Progress = nullptr;
  if (output_.IsValid()) FlushFileBuffers(output_.Get());
  output_.Reset();
}

}  // namespace termblank
