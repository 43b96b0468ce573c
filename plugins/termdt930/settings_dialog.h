// The Casio terminal's settings dialog: infrared or a serial port chosen from the ports present,
// and a connection test. It edits the device's "СпособСвязи" and "НомерПорта".
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "framework/forms/base_form_plu.h"
#include "framework/forms/image_list.h"
#include "framework/ports/port_order.h"

namespace termdt930 {

class TManagerCasio_DT900;

// The two connection parameters as the device stores them.
struct CasioConnection {
  int32_t method = 0;  // "СпособСвязи": 0 infrared, anything else a COM port
  int32_t port = 0;    // "НомерПорта"
  bool operator==(const CasioConnection&) const = default;
};

// The entry of the port list to select for the stored port: the first with its number, or none.
std::optional<size_t> EntryForPort(const ports::PortList& entries, int32_t port);

// What the dialog's choice stores: infrared or the port method, and the number of the selected
// entry. With no entry selected (the list empty, or the stored port not among the present ones)
// the stored port number stays: there is no number to store instead.
CasioConnection ChosenConnection(const CasioConnection& stored, bool infrared,
                                 const ports::PortList& entries, std::optional<size_t> selected);

enum class CasioSettingsControl : int {
  kGroupBox1 = 100,
  kRbIrda,
  kRbCom,
  kCbPortNumber,
  kBevel1,
  kBtnTestConnection,
  kBtnOk,
  kBtnCancel,
};

inline constexpr wchar_t kCasioSettingsCaption[] = L"Настройки терминала";
inline constexpr SIZE kCasioSettingsClient = {328, 198};

class TfmCasioDT930Settings : public forms::TfmBaseFormPlu {
 public:
  // Keeps the device alive while the dialog exists; reads the values the dialog opens with.
  explicit TfmCasioDT930Settings(TManagerCasio_DT900& device);
  ~TfmCasioDT930Settings();
  TfmCasioDT930Settings(const TfmCasioDT930Settings&) = delete;
  TfmCasioDT930Settings& operator=(const TfmCasioDT930Settings&) = delete;

  const ports::PortList& PortEntries() const { return ports_; }

 protected:
  void OnShow() override;
  void OnClick(int id) override;
  void OnClose(int result) override;
  void OnDrawComboItem(int id, const DRAWITEMSTRUCT& item) override;

 private:
  void LoadFromDevice();
  void ApplyToDevice();
  void RestoreDevice();
  void ApplyPortRule();
  void OnTestConnection();
  bool IsChecked(CasioSettingsControl id) const;
  std::optional<size_t> SelectedEntry() const;

  TManagerCasio_DT900& device_;
  ports::PortList ports_;
  CasioConnection saved_;
  forms::ImageList images_;
};

}  // namespace termdt930
