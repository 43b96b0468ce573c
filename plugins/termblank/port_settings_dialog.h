// TfmPortSettings2, "Свойства подключения": where a port-based device is connected (a serial
// port with its line settings and handshake, a parallel port, a USB printer, a network printer
// or a file) and its identifier. It edits a copy of the device's connection settings and hands
// it back on "OK".
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow_control_state.h"
#include "framework/forms/base_form_plu.h"
#include "framework/forms/image_list.h"
#include "port_settings.h"
#include "usb_print_list.h"

namespace termblank {

class TPortDeviceItem;

enum class PortSettingsControl : int {
  kGbPort = 100,
  kLbPort,
  kCbPort,
  kLbIdentif,
  kEdIdentif,
  kCbPortOpen,
  kLbBaudRate,
  kCbBaudRate,
  kLbDataBits,
  kCbDataBits,
  kLbDataBitsUnit,
  kLbStopBits,
  kCbStopBits,
  kLbStopBitsUnit,
  kLbParity,
  kCbParity,
  kLbNetName,
  kEdNetworkPrinterName,
  kEdFilePrinter,
  kLbUSBPrinter,
  kCbUSBPrinter,
  kPnPortName,
  kLbPortName,
  kCbPortName,
  kGbEx,
  kLbFlowControl,
  kCbFlowControl,
  kLbControlDTR,
  kCbControlDTR,
  kLbControlRTS,
  kCbControlRTS,
  kLbSFOptions,
  kCbSFOptions,
  kLbXOn,
  kEdXOn,
  kLbXOff,
  kEdXOff,
  kLbTimeOutWrite,
  kEdTimeOutWrite,
  kBevel,
  kBtnDefault,
  kBtnOk,
  kBtnCancel,
};

inline constexpr wchar_t kPortSettingsCaption[] = L"Свойства подключения";
// The client area with every group shown; the form shrinks by the groups it hides.
inline constexpr SIZE kPortSettingsClient = {392, 503};

// What "По умолчанию" needs besides the settings it starts from.
struct DefaultsSource {
  std::wstring free_device_name;  // the list's next free name, for an empty identifier
  std::wstring model_baud;        // the current model's "Baud" value as stored
  // The serial line lists that are disabled keep their selections.
  std::optional<int32_t> kept_baud, kept_data_bits, kept_stop_bits, kept_parity;
  std::optional<bool> is_open;  // the device's "IsOpen", when it has one
};

// The position of the model's baud rate in the baud table: 4 (9600) for a text that is no
// number, -1 (no selection) for a number not in the table.
int32_t BaudIndexForModelValue(std::wstring_view value);

// The settings "По умолчанию" shows: every serial field at its default, the model's baud rate,
// port COM 1, no handshake, no network printer; the port name and the output file stay.
TComPortSennings DefaultPortSettings(const TComPortSennings& current, const DefaultsSource& source);

class TfmPortSettings2 : public forms::TfmBaseFormPlu {
 public:
  // Keeps the device alive while the dialog exists; copies its settings and identifier, reads
  // the USB printers and, when the device asks for it, which ports can be opened.
  explicit TfmPortSettings2(TPortDeviceItem& device);
  ~TfmPortSettings2();
  TfmPortSettings2(const TfmPortSettings2&) = delete;
  TfmPortSettings2& operator=(const TfmPortSettings2&) = delete;

  // For the device's hook before the dialog shows: the port name panel (a system port chosen
  // by its name) and the advanced group with the handshake settings are hidden unless asked.
  void ShowPortNamePanel() { port_name_panel_ = true; }
  void ShowAdvancedGroup() { advanced_group_ = true; }

  // The settings as loaded, or as stored by "OK".
  const TComPortSennings& Record() const { return record_; }

 protected:
  void OnShow() override;
  void OnClick(int id) override;
  void OnChange(int id) override;
  void OnClose(int result) override;
  void OnDrawComboItem(int id, const DRAWITEMSTRUCT& item) override;

 private:
  void FillLists();
  void FillPortNames();
  void LoadRecord(const TComPortSennings& record);
  void StoreRecord();
  void ApplyPortRule();
  void ApplyPortNameRule();
  void ReconcileFlow(FlowList changed);
  void OnDefault();
  void SelectPortName(const std::wstring& name);

  int Selection(PortSettingsControl id) const;
  void Select(PortSettingsControl id, int32_t index);
  std::wstring TextOf(PortSettingsControl id) const;
  void SetText(PortSettingsControl id, const std::wstring& text);
  bool PortNameChosen() const;
  bool UsbPrinterSelected() const;

  TPortDeviceItem& device_;
  bool serial_allowed_ = false;
  bool printer_allowed_ = false;
  TComPortSennings record_;
  TFlowControlState flow_;
  std::vector<int> marks_;  // by port entry; empty when availability was not checked
  TUSBPrintList usb_list_;
  // The records of the USB printer entries, by entry; released with the dialog.
  std::vector<TUSBPrintList::Record> usb_printers_;
  bool port_name_panel_ = false;
  bool advanced_group_ = false;
  forms::ImageList images_;
};

// The dialog while a device shows it, for the device's hook; null otherwise.
TfmPortSettings2* ActivePortSettingsDialog();

}  // namespace termblank
