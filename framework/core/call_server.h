// Which plug-in object and which device serve a handler's call: the one answer every
// handler asks for, so the rules for host tasks and the current device number live in one
// place.
#pragma once

#include <cstdint>
#include <string>

namespace devices {
class TDeviceItem;
class TDevicesList;
}  // namespace devices

namespace core {

class TBaseDllObj;

class CallServer {
 public:
  // The plug-in object behind the caller (itself or a host task); a plain error otherwise.
  explicit CallServer(void* caller);

  TBaseDllObj& Dll() const { return *dll_; }
  devices::TDevicesList& Devices() const;
  // The device that serves the call, bound to the caller; null when none does. Looked up at
  // the first use only: handlers that work on the list alone never touch a device.
  devices::TDeviceItem* Device();
  // The text of a result code: the serving device's, or the device list's when none serves.
  std::wstring ErrorText(int32_t code);

 private:
  void* caller_;
  TBaseDllObj* dll_;
  devices::TDeviceItem* device_ = nullptr;
  bool device_found_ = false;
};

}  // namespace core
