// TPortDeviceItem: a device that drives a port. It owns a port manager, keeps its connection
// settings as device parameters, reports the port manager's open flag as its on-state and
// edits the settings in the port settings dialog.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/devices/device_item.h"
#include "framework/devices/devices_list.h"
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
  // A plain value of a positional setting (port, rate, data or stop bits) that has no
  // position in its table. The setting kept the position it held; while it still holds that
  // one, the value is written back as it was read instead of the position's value.
  struct UnplacedValue {
    std::wstring text;
    int32_t position = 0;
  };

  // One setting read from its text: absent or empty changes nothing.
  void ReadSetting(size_t field, const std::wstring& text);
  // The setting's value as a parameter; none for a position outside its table.
  std::optional<std::wstring> SettingText(size_t field) const;

  std::unique_ptr<TPortManager> port_manager_;
  std::array<std::optional<UnplacedValue>, 4> unplaced_;
  // The port-setting groups of the list, kept for a removed device that the host still holds.
  devices::PortGroups known_groups_;
};

}  // namespace termblank
