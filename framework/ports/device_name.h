// The name under which a device is listed, chosen from its registry properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ports {

// Friendly name, device description, class name, class GUID (the setup API's SPDRP_ codes),
// in the order they are tried.
inline constexpr uint32_t kNameProperties[] = {12, 0, 7, 8};
inline constexpr wchar_t kUnknownDeviceName[] = L"<Unknown Device>";
inline constexpr size_t kMaxDeviceNameLength = 255;

// Returns the device's text property with the given code, empty when it has none or it cannot
// be read.
using PropertyReader = std::function<std::wstring(uint32_t code)>;

// The first non-empty property of kNameProperties, cut to kMaxDeviceNameLength characters;
// kUnknownDeviceName when all are empty.
std::wstring DeviceDisplayName(const PropertyReader& read);

}  // namespace ports
