// The flow-control rules of the port settings dialog: a scratch state of the line's handshake
// (as a serial port component keeps it) through which the four flow-control lists are made to
// agree with each other.
#pragma once

#include <cstdint>

namespace termblank {

// Positions in the dialog's lists; the stored settings keep the same numbers.
enum FlowMode : int32_t { kFlowHardware = 0, kFlowSoftware = 1, kFlowNone = 2, kFlowCustom = 3 };
enum LineControl : int32_t {
  kLineDisable = 0,
  kLineEnable = 1,
  kLineHandshake = 2,
  kLineToggle = 3,  // RTS only
};
enum SoftwareOptions : int32_t {
  kSoftwareNone = 0,
  kSoftwareReceive = 1,
  kSoftwareTransmit = 2,
  kSoftwareBoth = 3,
};

// What the four lists show.
struct FlowChoice {
  int32_t mode = kFlowNone;
  int32_t dtr = kLineDisable;
  int32_t rts = kLineDisable;
  int32_t software = kSoftwareNone;
  bool operator==(const FlowChoice&) const = default;
};

// The list the user changed; its choice wins over the mode.
enum class FlowList { kMode, kDtr, kRts, kSoftware };

class TFlowControlState {
 public:
  // A value outside its list (nothing selected) leaves the state as it is.
  void SetDtr(int32_t dtr);
  void SetRts(int32_t rts);
  void SetSoftwareOptions(int32_t options);
  // Any mode but Custom first clears RTS, the output handshake and both XOn/XOff flags; then
  // Hardware sets RTS handshake and the output handshake, Software both flags.
  void SetMode(int32_t mode);

  int32_t Dtr() const { return dtr_; }
  int32_t Rts() const { return rts_; }
  int32_t SoftwareOptionsShown() const;
  // Hardware, Software or None when the state is exactly that preset, else Custom.
  int32_t Mode() const;

  // Applies DTR, RTS, the software options and the mode as shown, then once more the list
  // that changed, and returns what the lists show afterwards.
  FlowChoice Reconcile(const FlowChoice& shown, FlowList changed);

 private:
  void Apply(const FlowChoice& shown, FlowList list);

  // The component's starting state: DTR disabled, RTS handshake with the output handshake,
  // no XOn/XOff. It matters under Custom, which leaves the output handshake as it was.
  int32_t dtr_ = kLineDisable;
  int32_t rts_ = kLineHandshake;
  bool output_handshake_ = true;
  bool xon_input_ = false;
  bool xon_output_ = false;
};

}  // namespace termblank
