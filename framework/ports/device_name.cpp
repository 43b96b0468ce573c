// Choosing a device's display name.
#include "framework/ports/device_name.h"

namespace ports {

// Tries the codes in table order; a 300-character friendly name is returned cut to 255, and a
// blank one falls through.
std::wstring DeviceDisplayName(const PropertyReader& read) {
  for (uint32_t code : kNameProperties) {
    std::wstring name = read(code);
    if (name.empty()) continue;
    if (name.size() > kMaxDeviceNameLength) name.resize(kMaxDeviceNameLength);
    return name;
  }
  return kUnknownDeviceName;
}

}  // namespace ports
