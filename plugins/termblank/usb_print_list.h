// TUSBPrintList: the USB printers that the system knows, present or not, with the device path
// through which each is opened, its location and description, and whether it is active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usb_print_api.h"

namespace termblank {

struct TUSBPrintInfoRec {
  std::string InterfacePath;    // the printer's identifier
  std::string LocationText;     // the device's location information, empty if absent
  std::string DescriptionText;  // the device's description, empty if absent
  bool Active = false;          // its status could be read and it is not disabled
};

class TUSBPrintList {
 public:
  // Shared: a holder that took a record with ItemRef keeps it alive after the list has
  // cleared it or has itself been destroyed.
  using Record = std::shared_ptr<TUSBPrintInfoRec>;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // A copy of the record; an index outside the list raises "Ошибка: \r\nНеверный индекс
  // устройства".
  void GetItem(int32_t index, TUSBPrintInfoRec& record) const;
  Record ItemRef(int32_t index) const;
  void Clear() { Items.clear(); }
  // Reads the printers again; true only when the walk ran to its end. Never raises for a
  // system failure: the records read before it stay.
  bool Refresh();

  std::vector<Record> Items;

 private:
  void CheckIndex(int32_t index) const;

  UsbPrintBinding binding_;
};

}  // namespace termblank
