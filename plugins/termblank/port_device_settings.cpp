// The port-based device's settings dialog: shown modally, with the device's hook before it and
// the settings stored into the device's properties when it is accepted.
#include "port_device_item.h"
#include "port_settings_dialog.h"

namespace termblank {
namespace {

// The module-wide reference to the dialog while a device shows it: the device's hook reaches
// the dialog through it. It is cleared however the run ends.
class ActiveDialog {
 public:
  explicit ActiveDialog(TfmPortSettings2& dialog) : previous_(Slot()) { Slot() = &dialog; }
  ~ActiveDialog() { Slot() = previous_; }
  ActiveDialog(const ActiveDialog&) = delete;
  ActiveDialog& operator=(const ActiveDialog&) = delete;

  static TfmPortSettings2*& Slot() {
    static TfmPortSettings2* dialog = nullptr;
    return dialog;
  }

 private:
  TfmPortSettings2* previous_;
};

}  // namespace

TfmPortSettings2* ActivePortSettingsDialog() { return ActiveDialog::Slot(); }

int32_t TPortDeviceItem::ShowSettings() {
  TfmPortSettings2 dialog(*this);
  ActiveDialog active(dialog);
  BeforeSettingsDialog();
  if (dialog.ShowModal() != forms::kModalOk) return -1;
  AddExtraParameters(nullptr);
  return 0;
}

}  // namespace termblank
