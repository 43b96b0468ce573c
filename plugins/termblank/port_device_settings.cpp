// The port-based device's settings dialog.
#include "port_device_item.h"

namespace termblank {

int32_t TPortDeviceItem::ShowSettings() { return 0; }

}  // namespace termblank
