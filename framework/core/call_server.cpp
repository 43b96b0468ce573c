// The plug-in object and the serving device of a handler's call.
#include "framework/core/call_server.h"

#include "framework/core/base_dll_obj.h"

namespace core {

CallServer::CallServer(void* caller) : caller_(caller), dll_(TBaseDllObj::GetBaseDll(caller)) {}

devices::TDevicesList& CallServer::Devices() const { return dll_->Devices(); }

devices::TDeviceItem* CallServer::Device() {
  if (!device_found_) {
    device_ = dll_->FindDevice(caller_);
    device_found_ = true;
  }
  return device_;
}

std::wstring CallServer::ErrorText(int32_t code) { return dll_->ErrorTextFor(Device(), code); }

}  // namespace core
