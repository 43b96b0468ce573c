// TPortManager: a port-based device's connection settings, its serial port configured from
// them once, its printer port manager, and the on-state that the device keeps in it.
#pragma once

#include <cstdint>
#include <memory>

#include "com_support.h"
#include "port_settings.h"
#include "printer_port_manager.h"

namespace termblank {

// Configures the port from the settings in their fixed order. Whatever a step raises (an index
// outside its table, a value the port refuses) ends the configuration there, unreported: the
// port keeps what the earlier steps gave it. The ComName look-up lists the serial ports.
void ApplyPortSettings(const TComPortSennings& settings, TComSupport& port,
                       TComSupport::ReceiveCallback on_receive, void* receive_data) noexcept;

class TPortManager {
 public:
  // Asked by a long operation whether the user cancelled it; stored for the device only.
  using CancelTest = bool (*)(void* device);

  // Default settings, applied to a new, closed port.
  TPortManager();
  // Frees the printer port manager, closes the port (with ClosePort's pause only when it is
  // open), then frees it.
  ~TPortManager();
  TPortManager(const TPortManager&) = delete;
  TPortManager& operator=(const TPortManager&) = delete;

  void SetOpenFlag(bool open) { OpenFlag = open; }
  void SetCancelTest(CancelTest test, void* device) {
    cancel_test_ = test;
    cancel_device_ = device;
  }
  CancelTest CancelTestFunction() const { return cancel_test_; }
  void* CancelTestDevice() const { return cancel_device_; }

  // Closes the port and then pauses 30 ms running the thread's window messages, so message
  // handlers can run inside it. Nothing is ever queued for output, so `wait` has nothing to
  // wait for. Always true.
  bool ClosePort(bool wait);

  // The device and the settings dialog write it directly; later changes do not reach Port.
  TComPortSennings Settings;
  std::unique_ptr<TComSupport> Port;
  bool OpenFlag = false;  // the device's on-state; the manager never changes it
  void* Device = nullptr;  // the owning device item, not owned
  std::unique_ptr<TPrinterPortManager> PrinterPort;

 private:
  CancelTest cancel_test_ = nullptr;
  void* cancel_device_ = nullptr;
};

}  // namespace termblank
