// Walking the setup API's devices that offer the USB printer interface.
#include "usb_print_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/errors/exceptions.h"

namespace termblank {
namespace {

constexpr GUID kUsbPrinterInterface = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

// The detail header that the 8-bit call expects: its size field and one path character, as a
// 32-bit Windows lays it out.
constexpr DWORD kDetailHeaderSize = 5;
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == kDetailHeaderSize);

constexpr DWORD kPropertyBufferSize = 2049;

// The set is freed through the bound library, never through the module's own import.
class BoundDeviceInfoList {
 public:
  BoundDeviceInfoList(const UsbPrintApi& api, HDEVINFO set) : api_(api), set_(set) {}
  ~BoundDeviceInfoList() {
    if (IsValid()) api_.SetupDiDestroyDeviceInfoList(set_);
  }
  BoundDeviceInfoList(const BoundDeviceInfoList&) = delete;
  BoundDeviceInfoList& operator=(const BoundDeviceInfoList&) = delete;
  bool IsValid() const { return set_ != nullptr && set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO Get() const { return set_; }

 private:
  const UsbPrintApi& api_;
  HDEVINFO set_;
};

// The property as text, up to its first zero; empty when it cannot be read.
std::string TextProperty(const UsbPrintApi& api, HDEVINFO set, SP_DEVINFO_DATA& device,
                         DWORD property) {
  std::string buffer(kPropertyBufferSize, '\0');
  if (!api.SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr,
                                             reinterpret_cast<BYTE*>(buffer.data()),
                                             kPropertyBufferSize, nullptr)) {
    return {};
  }
  buffer.resize(std::min(buffer.find('\0'), buffer.size()));
  return buffer;
}

bool IsActive(const UsbPrintApi& api, DEVINST device) {
  ULONG status = 0;
  ULONG problem = 0;
  if (api.CM_Get_DevNode_Status(&status, &problem, device, 0) != CR_SUCCESS) return false;
  return !((status & DN_HAS_PROBLEM) != 0 && problem == CM_PROB_DISABLED);
}

}  // namespace

void TUSBPrintList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) errors::RaisePlain(L"Ошибка: \r\nНеверный индекс устройства");
}

void TUSBPrintList::GetItem(int32_t index, TUSBPrintInfoRec& record) const {
  CheckIndex(index);
  record = *Items[index];
}

TUSBPrintList::Record TUSBPrintList::ItemRef(int32_t index) const {
  CheckIndex(index);
  return Items[index];
}

bool TUSBPrintList::Refresh() {
  Clear();
  if (!binding_.Bind()) return false;
  const UsbPrintApi& api = binding_.Api();
  // Absent printers too: no DIGCF_PRESENT.
  BoundDeviceInfoList set(api, api.SetupDiGetClassDevsA(&kUsbPrinterInterface, nullptr, nullptr,
                                                        DIGCF_DEVICEINTERFACE));
  if (!set.IsValid()) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA printer = {};
    printer.cbSize = sizeof(printer);
    if (!api.SetupDiEnumDeviceInterfaces(set.Get(), nullptr, &kUsbPrinterInterface, index,
                                         &printer)) {
      return true;
    }
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    DWORD size = 0;
    api.SetupDiGetDeviceInterfaceDetailA(set.Get(), &printer, nullptr, 0, &size, &device);
    // The path follows the size field; anything shorter could not hold even an empty one.
    if (size <= offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath)) return false;
    std::vector<char> block(size, '\0');
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
    detail->cbSize = kDetailHeaderSize;
    if (!api.SetupDiGetDeviceInterfaceDetailA(set.Get(), &printer, detail, size, nullptr,
                                              nullptr)) {
      return false;
    }
    auto record = std::make_shared<TUSBPrintInfoRec>();
    // Up to the first zero, and never past the block whatever the system wrote.
    const char* path = detail->DevicePath;
    record->InterfacePath.assign(path, strnlen(path, block.data() + size - path));
    record->LocationText = TextProperty(api, set.Get(), device, SPDRP_LOCATION_INFORMATION);
    record->DescriptionText = TextProperty(api, set.Get(), device, SPDRP_DEVICEDESC);
    record->Active = IsActive(api, device.DevInst);
    Items.push_back(std::move(record));
  }
}

}  // namespace termblank
