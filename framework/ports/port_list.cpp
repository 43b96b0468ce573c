// Walking the setup API's device list for the ports that are present.
#include "framework/ports/port_list.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "framework/ports/device_name.h"
#include "framework/ports/port_names.h"
#include "framework/ports/setup_api.h"
#include "framework/win/scoped_device_info.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"

namespace ports {
namespace {

struct Selection {
  GUID class_guid;
  DWORD flags;
};

constexpr GUID kSerialPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
constexpr GUID kParallelPortInterface = {
    0x97F76EF0, 0xF883, 0x11D0, {0xAF, 0x1F, 0x00, 0x00, 0xF8, 0x00, 0x84, 0x5C}};
constexpr GUID kPortsSetupClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

std::optional<Selection> SelectionOf(int kind) {
  switch (kind) {
    case static_cast<int>(PortKind::kSerial):
      return Selection{kSerialPortInterface, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT};
    case static_cast<int>(PortKind::kParallel):
      return Selection{kParallelPortInterface, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT};
    case static_cast<int>(PortKind::kPortsClass):
      return Selection{kPortsSetupClass, DIGCF_PRESENT};
  }
  return std::nullopt;
}

// A class whose registry key has the value "NoDisplayClass" is not shown to the user.
bool ClassIsHidden(const SetupApi& api, const GUID& class_guid) {
  HKEY key = api.SetupDiOpenClassRegKey(&class_guid, KEY_READ);
  // The setup API reports a missing class key with INVALID_HANDLE_VALUE, not NULL.
  if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) return false;
  win::ScopedHkey owned(key);
  return RegQueryValueExA(owned.Get(), "NoDisplayClass", nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

// A text property of the device; empty when it has none, it is no text, or it cannot be read.
// A text longer than the usual buffer is read whole, so that a long name is cut to its
// beginning rather than passed over for the next property.
std::wstring ReadTextProperty(const SetupApi& api, HDEVINFO set, SP_DEVINFO_DATA& device,
                              DWORD property) {
  std::string buffer(256, '\0');
  DWORD type = 0;
  DWORD required = 0;
  auto read = [&] {
    return api.SetupDiGetDeviceRegistryPropertyA(set, &device, property, &type,
                                                 reinterpret_cast<BYTE*>(buffer.data()),
                                                 static_cast<DWORD>(buffer.size()), &required);
  };
  if (!read()) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required <= buffer.size()) return {};
    buffer.assign(required, '\0');
    if (!read()) return {};
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return {};
  // Up to the first terminating zero: the stored text need not fill the buffer.
  buffer.resize(std::min(buffer.find('\0'), buffer.size()));
  return win::AnsiToWide(buffer);
}

// The devices of the selection in the order the system gives them, named as the caller asked.
PortList EnumeratePorts(const SetupApi& api, const Selection& selection, bool names_only) {
  PortList found;
  win::ScopedDeviceInfoList set(
      api.SetupDiGetClassDevsA(&selection.class_guid, nullptr, nullptr, selection.flags));
  if (!set) return found;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; api.SetupDiEnumDeviceInfo(set.Get(), index, &device); ++index) {
    // A device without status or of a hidden class ends the list there: callers receive the
    // ports walked before it, none after it.
    ULONG status = 0;
    ULONG problem = 0;
    if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) != CR_SUCCESS) break;
    if (ClassIsHidden(api, device.ClassGuid)) break;
    const std::wstring name = DeviceDisplayName(
        [&](uint32_t code) { return ReadTextProperty(api, set.Get(), device, code); });
    if (names_only) {
      found.push_back({PortNameWithoutNumber(name), 0});
    } else {
      found.push_back({name, PortNumberFromName(name)});
    }
  }
  return found;
}

}  // namespace

PortList GetPortList(int kind, bool names_only, bool sort_by_number) noexcept try {
  const SetupApi* api = BoundSetupApi();
  const std::optional<Selection> selection = SelectionOf(kind);
  if (api == nullptr || !selection) return {};
  return OrderPortList(EnumeratePorts(*api, *selection, names_only), sort_by_number);
} catch (...) {
  // Only memory can run out here; the caller still gets a list, as with any other failure.
  return {};
}

}  // namespace ports
