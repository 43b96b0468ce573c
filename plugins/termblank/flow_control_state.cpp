// The scratch flow-control state and the reconciliation of the four lists.
#include "flow_control_state.h"

#include <initializer_list>

namespace termblank {

void TFlowControlState::SetDtr(int32_t dtr) {
  // The range ends at handshake, so toggle (3), which only RTS allows, is ignored for DTR.
  if (dtr >= kLineDisable && dtr <= kLineHandshake) dtr_ = dtr;
}

void TFlowControlState::SetRts(int32_t rts) {
  if (rts >= kLineDisable && rts <= kLineToggle) rts_ = rts;
}

void TFlowControlState::SetSoftwareOptions(int32_t options) {
  if (options < kSoftwareNone || options > kSoftwareBoth) return;
  xon_input_ = options == kSoftwareReceive || options == kSoftwareBoth;
  xon_output_ = options == kSoftwareTransmit || options == kSoftwareBoth;
}

void TFlowControlState::SetMode(int32_t mode) {
  if (mode < kFlowHardware || mode > kFlowNone) return;  // Custom (or nothing) changes nothing
  // Clearing first makes None the cleared state. For example, choosing Software after Hardware
  // ends with RTS disabled and no output handshake.
  rts_ = kLineDisable;
  output_handshake_ = false;
  xon_input_ = false;
  xon_output_ = false;
  if (mode == kFlowHardware) {
    rts_ = kLineHandshake;
    output_handshake_ = true;
  } else if (mode == kFlowSoftware) {
    xon_input_ = true;
    xon_output_ = true;
  }
}

int32_t TFlowControlState::SoftwareOptionsShown() const {
  if (xon_input_ && xon_output_) return kSoftwareBoth;
  if (xon_input_) return kSoftwareReceive;
  if (xon_output_) return kSoftwareTransmit;
  return kSoftwareNone;
}

// Each preset must match exactly, so Hardware with XON on input reads back as Custom.
int32_t TFlowControlState::Mode() const {
  if (rts_ == kLineHandshake && output_handshake_ && !xon_input_ && !xon_output_)
    return kFlowHardware;
  if (rts_ == kLineDisable && !output_handshake_ && xon_input_ && xon_output_) return kFlowSoftware;
  if (rts_ == kLineDisable && !output_handshake_ && !xon_input_ && !xon_output_) return kFlowNone;
  return kFlowCustom;
}

void TFlowControlState::Apply(const FlowChoice& shown, FlowList list) {
  switch (list) {
    case FlowList::kMode:
      SetMode(shown.mode);
      break;
    case FlowList::kDtr:
      SetDtr(shown.dtr);
      break;
    case FlowList::kRts:
      SetRts(shown.rts);
      break;
    case FlowList::kSoftware:
      SetSoftwareOptions(shown.software);
      break;
  }
}

FlowChoice TFlowControlState::Reconcile(const FlowChoice& shown, FlowList changed) {
  // Every list is replayed from what is shown, with the mode last, and then the changed list is
  // applied again so it wins over the mode. For example, with Hardware shown and software changed
  // to Both, the mode clears both flags and the replay sets them again. Mode() then gives Custom,
  // and the lists show Custom, RTS handshake and Both.
  for (FlowList list : {FlowList::kDtr, FlowList::kRts, FlowList::kSoftware, FlowList::kMode})
    Apply(shown, list);
  Apply(shown, changed);
  return {Mode(), dtr_, rts_, SoftwareOptionsShown()};
}

}  // namespace termblank
