// TPortDeviceItem: a device that drives a port. It owns a port manager, keeps its connection
// settings as device parameters, reports the port manager's open flag as its on-state and
// edits the settings in the port settings dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/devices/device_item.h"
#include "port_manager.h"

namespace termblank {

class TPortDeviceItem : public devices::TDeviceItem {
 public:
  // Creates the port manager and registers the item with it and with its printer port manager.
  explicit TPortDeviceItem(devices::TDevicesList& list);
  // Takes both registrations back before the port manager goes.
  ~TPortDeviceItem() override;

  TPortManager& PortManager() { return *port_manager_; }

  // The port settings dialog; 0 when accepted (the settings then stand in the properties),
  // -1 otherwise.
  int32_t ShowSettings() override;
  int32_t IsSwitchedOn() override;
  int32_t CheckSwitchedOn() override;
  void SetState(int32_t state) override;
  int32_t ApplyPortSettings() override;
  void HandlePortSettings(const config::NameValueList* settings) override;
  void AddExtraParameters(config::NameValueList* parameters) override;

  // Tells the calling task, at most once a second, that the call is alive; never raises.
  void KeepAlive();
  // The calling task's cancel flag; false without a task.
  bool TaskCancelled();

  // What the port settings dialog asks of the device's properties.
  bool GetPropertyIntegerIfPresent(std::wstring_view name, int32_t& value);
  bool IsPropertyReadOnly(std::wstring_view name);

 private:
  std::unique_ptr<TPortManager> port_manager_;
};

}  // namespace termblank
