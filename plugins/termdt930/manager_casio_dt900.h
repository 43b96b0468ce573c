// The Casio DT-930 driver proper: the device that switches the terminal library on and off and
// runs every exchange (connect, transfer, disconnect), and its list with the model, the two
// connection parameters and the texts of the driver's codes.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/devices/device_item.h"
#include "framework/devices/devices_list.h"
#include "framework/win/scoped_variant.h"
#include "plugins/termdt930/terminal_library_users.h"
#include "plugins/termdt930/terminal_records.h"

namespace termdt930 {

// The driver's result codes (the list's ErrorText gives their texts).
enum CasioCode : int32_t {
  kCasioOk = 0,
  kCasioNoDevice = 3,
  kCasioFileException = 9,
  kCasioExchangeFailed = 10,
  kCasioNoLink = 11,
  kCasioLinkTimeout = 12,
  kCasioNoLibrary = 13,
  kCasioNoDocuments = 14,
  kCasioNoRecords = 15,
};

// The text of a driver code; any code outside the table gives "Неопределенная ошибка".
std::wstring CasioErrorText(int32_t code);

// The waits for the link: at most this many, of this many milliseconds as the library counts.
inline constexpr int kConnectWaits = 41;
inline constexpr int32_t kConnectWaitMs = 1000;

class TManagerCasio_DT900 : public devices::TDeviceItem {
 public:
  explicit TManagerCasio_DT900(devices::TDevicesList& list);
  ~TManagerCasio_DT900() override;

  std::wstring LastExceptionText;  // the message that ended the last file write (code 9)
  bool Connected = false;          // true only inside an exchange

  // The settings dialog, modally: 0 when it closed with "OK", -1 otherwise.
  int32_t ShowSettings() override;
  void BeforeSettingsDialog() override { TDeviceItem::BeforeSettingsDialog(); }
  int32_t IsSwitchedOn() override { return SwitchedOn ? 1 : 0; }
  // On: a share of the library and the connection mode set. While an exchange runs anywhere in
  // the module, nothing changes and the last result becomes the busy code.
  void SetState(int32_t state) override;
  bool Open() override;
  // Leaves the library unless the device is on: the settings dialog's test closes a device that
  // the host switched on, which keeps its binding. Either way the next exchange sets the
  // connection mode from the parameters again, which the dialog may have changed.
  bool Close() override;
  // 9 gives LastExceptionText; every other code the list's text.
  void ErrorText(int32_t code, std::wstring& text) override;

  // Sets the library's connection mode from "СпособСвязи" and "НомерПорта".
  int32_t ConfigurePort();
  int32_t ConnectTerminal();
  int32_t DisconnectTerminal();

  // Writes the goods table's rows as the terminal's catalogue, after clearing the old one
  // when asked.
  int32_t UploadGoods(const VARIANT& goods, bool clear_first);
  // Every record of every document, in the order read; with clear_after_read, the documents
  // read whole are cleared on the terminal once all of them are read.
  int32_t ReadDocuments(std::vector<TOrderRecord>& records, bool clear_after_read);
  // The records as a table of six columns. `deliver` runs once the table is complete and
  // before any document is cleared, so that the table can reach where the host receives it;
  // whatever fails up to its end leaves every document on the terminal.
  int32_t ReadDocumentsTable(win::ScopedVariant& table, bool clear_after_read,
                             const std::function<void(const VARIANT& table)>& deliver = nullptr);
  // The records as a text file; the documents stay on the terminal.
  int32_t ReadDocumentsToFile(const std::wstring& file_name);

 private:
  // Connects for one exchange and runs `transfer` on the open link, disconnecting afterwards
  // whatever happens; the busy code while another exchange runs.
  int32_t Exchange(const std::function<int32_t()>& transfer);
  // With the link open: the documents' records into `records`, the names of the documents
  // read whole into `read_whole`. 0 or 14.
  int32_t CollectDocuments(std::vector<TOrderRecord>& records,
                           std::vector<std::string>& read_whole);
  // One document; 0 when it could not be opened or a record could not be read.
  int16_t ReadOneDocument(const std::string& name, std::vector<TOrderRecord>& records);
  void ClearDocuments(const std::vector<std::string>& names);

  TerminalLibraryUse library_;
};

class TManagerCasio_DT900List : public devices::TDevicesList {
 public:
  TManagerCasio_DT900List();

  void ErrorText(int32_t code, std::wstring& text) override;
};

std::unique_ptr<devices::TDevicesList> NewCasioList();

}  // namespace termdt930
