// The names of the devices in a list, indexed so that the default name of a new device
// ("<prefix>1", "<prefix>2", ...: the first number whose name no device has) costs the same
// however many devices the list holds.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace config {
class CollectionItem;
}

namespace devices {

class DeviceNameIndex {
 public:
  // Keys are the devices as collection items: a device that leaves its list is forgotten
  // by that pointer alone, also while it is being destroyed.
  using Device = const config::CollectionItem*;

  // The device has (now) this name; an empty name takes no number and is not kept.
  void Set(Device device, std::wstring_view name);
  void Forget(Device device);

  // prefix + n for the smallest n from 1 to `max` that no device's name equals (SameName),
  // names that equal `excluded` not counting; empty when every number is taken.
  std::wstring FirstFree(std::wstring_view prefix, std::wstring_view excluded, int max);

 private:
  // The devices whose names share one key, and the default number that they were last
  // found to take under the current prefix (0: none found).
  struct Bucket {
    std::vector<Device> devices;
    int number = 0;
    unsigned generation = 0;
  };
  struct Entry {
    std::wstring name;
    std::string key;
    bool keyed = false;
  };

  // Keys are made when a default name is first asked for, not for every name set: a list
  // read from a document names all its devices and may never need a default one.
  void KeyPending();
  bool Taken(const std::wstring& candidate, int number);
  bool TakenIn(Bucket& bucket, const std::wstring& candidate, int number);

  std::unordered_map<Device, Entry> entries_;
  std::vector<Device> pending_;
  std::unordered_map<std::string, Bucket> buckets_;
  // Every number below scan_start_ is taken under prefix_; numbers found taken are marked
  // in their bucket with the generation, so that the device leaving lowers the start again.
  std::wstring prefix_;
  unsigned generation_ = 1;
  int scan_start_ = 1;
};

}  // namespace devices
