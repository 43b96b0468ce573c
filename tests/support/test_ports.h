// Ports registered in the test prefix: devices of the Ports class with a port interface, which
// the setup API then lists like real ones. Registrations stay in the prefix across processes.
#pragma once

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/win/scoped_device_info.h"

namespace testsupport {

inline constexpr GUID kSerialPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
inline constexpr GUID kParallelPortInterface = {
    0x97F76EF0, 0xF883, 0x11D0, {0xAF, 0x1F, 0x00, 0x00, 0xF8, 0x00, 0x84, 0x5C}};
inline constexpr GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr wchar_t kPortsClassKey[] =
    L"System\\CurrentControlSet\\Control\\Class\\{4D36E978-E325-11CE-BFC1-08002BE10318}";

struct FakePort {
  // Upper case; the instance id becomes ROOT\<enumerator>\0000, then 0001 and so on, and the
  // setup API lists devices in the order of their ids.
  const char* enumerator;
  const wchar_t* friendly_name;  // null: the device has none
  const wchar_t* description;    // null: the device has none
  const GUID* port_interface;    // kSerialPortInterface or kParallelPortInterface
};

// Registers the port. False when a step fails; GetLastError tells why.
inline bool RegisterPort(const FakePort& port) {
  win::ScopedDeviceInfoList set(SetupDiCreateDeviceInfoList(&kPortsClass, nullptr));
  if (!set) return false;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  if (!SetupDiCreateDeviceInfoA(set.Get(), port.enumerator, &kPortsClass, nullptr, nullptr,
                                DICD_GENERATE_ID, &device)) {
    return false;
  }
  auto set_text = [&](DWORD property, const wchar_t* text) {
    if (text == nullptr) return true;
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return SetupDiSetDeviceRegistryPropertyW(set.Get(), &device, property,
                                             reinterpret_cast<const BYTE*>(text), bytes) != 0;
  };
  if (!set_text(SPDRP_FRIENDLYNAME, port.friendly_name)) return false;
  if (!set_text(SPDRP_DEVICEDESC, port.description)) return false;
  if (!SetupDiRegisterDeviceInfo(set.Get(), &device, 0, nullptr, nullptr, nullptr)) return false;
  SP_DEVICE_INTERFACE_DATA port_interface = {};
  port_interface.cbSize = sizeof(port_interface);
  return SetupDiCreateDeviceInterfaceA(set.Get(), &device, port.port_interface, nullptr, 0,
                                       &port_interface) != 0;
}

inline constexpr GUID kUsbClass = {
    0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID kUsbPrinterInterface = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

struct FakeUsbPrinter {
  const char* enumerator;   // as FakePort's
  const char* location;     // null: the device has none; 8-bit texts in the ANSI code page
  const char* description;  // null: the device has none
};

// Registers a USB device with a printer interface; false when a step fails.
inline bool RegisterUsbPrinter(const FakeUsbPrinter& printer) {
  win::ScopedDeviceInfoList set(SetupDiCreateDeviceInfoList(&kUsbClass, nullptr));
  if (!set) return false;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  if (!SetupDiCreateDeviceInfoA(set.Get(), printer.enumerator, &kUsbClass, nullptr, nullptr,
                                DICD_GENERATE_ID, &device)) {
    return false;
  }
  auto set_text = [&](DWORD property, const char* text) {
    return text == nullptr || SetupDiSetDeviceRegistryPropertyA(
                                  set.Get(), &device, property, reinterpret_cast<const BYTE*>(text),
                                  static_cast<DWORD>(strlen(text) + 1));
  };
  if (!set_text(SPDRP_LOCATION_INFORMATION, printer.location)) return false;
  if (!set_text(SPDRP_DEVICEDESC, printer.description)) return false;
  if (!SetupDiRegisterDeviceInfo(set.Get(), &device, 0, nullptr, nullptr, nullptr)) return false;
  SP_DEVICE_INTERFACE_DATA printer_interface = {};
  printer_interface.cbSize = sizeof(printer_interface);
  return SetupDiCreateDeviceInterfaceA(set.Get(), &device, &kUsbPrinterInterface, nullptr, 0,
                                       &printer_interface) != 0;
}

// Calls visit(set, device, instance id) for every registered device (present or not) whose id
// starts with ROOT\<enumerator>\.
template <typename Visit>
void ForEachRegisteredDevice(std::string_view enumerator, Visit visit) {
  const std::string prefix = "ROOT\\" + std::string(enumerator) + "\\";
  win::ScopedDeviceInfoList set(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
  if (!set) return;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set.Get(), i, &device); ++i) {
    char id[MAX_DEVICE_ID_LEN + 1] = {};
    if (!SetupDiGetDeviceInstanceIdA(set.Get(), &device, id, sizeof(id), nullptr)) continue;
    if (std::string_view(id).substr(0, prefix.size()) == prefix) visit(set.Get(), device, id);
  }
}

inline size_t RegisteredDeviceCount(std::string_view enumerator) {
  size_t count = 0;
  ForEachRegisteredDevice(enumerator, [&](HDEVINFO, SP_DEVINFO_DATA&, const char*) { ++count; });
  return count;
}

// Deletes the devices with their interfaces from the prefix, one per fresh list, so that no
// removal shifts the devices of a list being walked.
inline void RemoveDevices(std::string_view enumerator) {
  for (size_t left = RegisteredDeviceCount(enumerator); left > 0; --left) {
    bool removed = false;
    ForEachRegisteredDevice(enumerator, [&](HDEVINFO set, SP_DEVINFO_DATA& device, const char*) {
      if (!removed) removed = SetupDiRemoveDevice(set, &device) != 0;
    });
    if (!removed) return;
  }
}

}  // namespace testsupport
