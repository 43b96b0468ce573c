// The device-name index: names bucketed by their key, the first free default number kept.
#include "framework/devices/device_names.h"

#include <algorithm>

#include "framework/config/name_compare.h"
#include "framework/config/name_key.h"

namespace devices {

void DeviceNameIndex::Set(Device device, std::wstring_view name) {
  Forget(device);
  if (name.empty()) return;
  entries_.emplace(device, Entry{std::wstring(name), std::string(), false});
  pending_.push_back(device);
  // Devices that went or were renamed leave stale places behind; the list is made afresh
  // before they outnumber the devices, so that it stays as long as the list at most.
  if (pending_.size() > 2 * entries_.size() + 64) {
    pending_.clear();
    for (const auto& [named, entry] : entries_) {
      if (!entry.keyed) pending_.push_back(named);
    }
  }
}

void DeviceNameIndex::KeyPending() {
  for (Device device : pending_) {
    // A device may have gone, or been keyed under a later name, since it was listed.
    auto found = entries_.find(device);
    if (found == entries_.end() || found->second.keyed) continue;
    Entry& entry = found->second;
    entry.key = config::NameKey(entry.name);
    entry.keyed = true;
    buckets_[entry.key].devices.push_back(device);
  }
  pending_.clear();
}

void DeviceNameIndex::Forget(Device device) {
  auto found = entries_.find(device);
  if (found == entries_.end()) return;
  // A name not yet keyed was never found taking a number.
  auto bucket = found->second.keyed ? buckets_.find(found->second.key) : buckets_.end();
  if (bucket != buckets_.end()) {
    Bucket& b = bucket->second;
    // The number this name may have taken could be free now.
    if (b.generation == generation_ && b.number > 0 && b.number < scan_start_)
      scan_start_ = b.number;
    auto at = std::find(b.devices.begin(), b.devices.end(), device);
    if (at != b.devices.end()) {
      *at = b.devices.back();
      b.devices.pop_back();
    }
    if (b.devices.empty()) buckets_.erase(bucket);
  }
  entries_.erase(found);
}

bool DeviceNameIndex::TakenIn(Bucket& bucket, const std::wstring& candidate, int number) {
  for (Device device : bucket.devices) {
    auto entry = entries_.find(device);
    if (entry != entries_.end() && config::SameName(entry->second.name, candidate)) {
      bucket.number = number;
      bucket.generation = generation_;
      return true;
    }
  }
  return false;
}

bool DeviceNameIndex::Taken(const std::wstring& candidate, int number) {
  const std::string key = config::NameKey(candidate);
  auto bucket = buckets_.find(key);
  if (bucket != buckets_.end() && TakenIn(bucket->second, candidate, number)) return true;
  // Names that got no key are compared whatever the candidate's key.
  if (!key.empty()) {
    auto unkeyed = buckets_.find(std::string());
    if (unkeyed != buckets_.end() && TakenIn(unkeyed->second, candidate, number)) return true;
  }
  return false;
}

std::wstring DeviceNameIndex::FirstFree(std::wstring_view prefix, std::wstring_view excluded,
                                        int max) {
  KeyPending();
  if (prefix != prefix_) {
    prefix_ = prefix;
    ++generation_;
    scan_start_ = 1;
  }
  int n = scan_start_;
  while (n <= max && Taken(prefix_ + std::to_wstring(n), n)) ++n;
  scan_start_ = n;
  // A number whose name equals the excluded one is free, whoever holds it: whatever equals
  // that name is not counted. No caller of the plug-ins excludes a name, so the walk over
  // the taken numbers stays here.
  if (!excluded.empty()) {
    for (int m = 1; m < n; ++m) {
      std::wstring candidate = prefix_ + std::to_wstring(m);
      if (config::SameName(candidate, excluded)) return candidate;
    }
  }
  return n <= max ? prefix_ + std::to_wstring(n) : std::wstring();
}

}  // namespace devices
