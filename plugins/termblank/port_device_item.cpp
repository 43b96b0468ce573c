// The port-based device: on/off through the port manager, the settings as parameters.
#include "port_device_item.h"

namespace termblank {

TPortDeviceItem::TPortDeviceItem(devices::TDevicesList& list)
    : TDeviceItem(list), port_manager_(std::make_unique<TPortManager>()) {}

TPortDeviceItem::~TPortDeviceItem() = default;

int32_t TPortDeviceItem::IsSwitchedOn() { return TDeviceItem::IsSwitchedOn(); }
int32_t TPortDeviceItem::CheckSwitchedOn() { return TDeviceItem::CheckSwitchedOn(); }
void TPortDeviceItem::SetState(int32_t state) { TDeviceItem::SetState(state); }
int32_t TPortDeviceItem::ApplyPortSettings() { return TDeviceItem::ApplyPortSettings(); }
void TPortDeviceItem::HandlePortSettings(const config::NameValueList* settings) {
  TDeviceItem::HandlePortSettings(settings);
}
void TPortDeviceItem::AddExtraParameters(config::NameValueList* parameters) {
  TDeviceItem::AddExtraParameters(parameters);
}
void TPortDeviceItem::KeepAlive() {}
bool TPortDeviceItem::TaskCancelled() { return false; }
bool TPortDeviceItem::GetPropertyIntegerIfPresent(std::wstring_view, int32_t&) { return false; }
bool TPortDeviceItem::IsPropertyReadOnly(std::wstring_view) { return false; }

}  // namespace termblank
