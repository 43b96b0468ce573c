// The device and device-list classes of the empty terminal: a template terminal model and
// port-based devices without a settings dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/devices/devices_list.h"
#include "port_device_item.h"

namespace termblank {

class TManagerTermblank : public TPortDeviceItem {
 public:
  explicit TManagerTermblank(devices::TDevicesList& list) : TPortDeviceItem(list) {}

  // No settings dialog: the settings are taken as confirmed.
  int32_t ShowSettings() override { return 0; }
  void BeforeSettingsDialog() override {}
};

class TManagerTermblankList : public devices::TDevicesList {
 public:
  TManagerTermblankList();

  void ErrorText(int32_t code, std::wstring& text) override;
};

std::unique_ptr<devices::TDevicesList> NewTermblankList();

}  // namespace termblank
