// The plug-in object of termdt930: the terminal command set bound to the Casio devices.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string_view>

#include "framework/core/base_dll_tdc.h"

namespace termdt930 {

class TDllCasio_DT900 : public core::TBaseDllTDC {
 public:
  explicit TDllCasio_DT900(core::TDllObjectBase* const* variable);

  // Row 0 the goods table, row 1 (optional) a flag: 0 or none clears the terminal's goods
  // first. 4 when the goods are no object or the flag no integer.
  void WriteData(devices::TDeviceItem& device, const VARIANT& table, int32_t& result) override;
  // Row 0 an integer: 1 clears the documents read. On success the argument becomes a 1 x 1
  // table whose cell holds the table of records.
  void ReadData(devices::TDeviceItem& device, VARIANT& table, int32_t& result) override;
  // The documents into the named text file; they stay on the terminal.
  void ReadDataFile(devices::TDeviceItem& device, std::wstring_view file_name,
                    int32_t& result) override;
};

}  // namespace termdt930
