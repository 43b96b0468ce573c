// The flow-control rules of the port settings dialog, without a window: each case starts from
// the lists as a record loads them, reconciles once as the dialog does when it opens, then
// makes the user's choices one by one and compares what the four lists show.
#include "plugins/termblank/flow_control_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace termblank {
namespace {

// Lets gtest print a FlowChoice when EXPECT_EQ fails, instead of dumping raw bytes.
void PrintTo(const FlowChoice& c, std::ostream* os) {
  *os << "{mode " << c.mode << ", dtr " << c.dtr << ", rts " << c.rts << ", software " << c.software
      << "}";
}

// One user choice: which list changed and the index selected in it. -1 means nothing is selected.
struct Step {
  FlowList list;
  int32_t value;
};

// A case gives the choice as loaded, the user's steps in order, and what the four lists must show
// at the end.
struct FlowCase {
  const char* name;
  FlowChoice loaded;
  std::vector<Step> steps;
  FlowChoice shown;
};

// An empty loaded choice is value-initialized. In "Hardware with both directions is Custom",
// Hardware first turns on the RTS handshake, then both software directions match no preset, so the
// mode becomes Custom while RTS keeps its handshake.
const FlowCase kCases[] = {
    {"defaults stay None",
     {kFlowNone, kLineDisable, kLineDisable, kSoftwareNone},
     {},
     {kFlowNone, kLineDisable, kLineDisable, kSoftwareNone}},
    {"Hardware sets RTS handshake",
     {},
     {{FlowList::kMode, kFlowHardware}},
     {kFlowHardware, kLineDisable, kLineHandshake, kSoftwareNone}},
    {"DTR enable keeps Hardware",
     {},
     {{FlowList::kMode, kFlowHardware}, {FlowList::kDtr, kLineEnable}},
     {kFlowHardware, kLineEnable, kLineHandshake, kSoftwareNone}},
    {"RTS enable under Hardware is Custom",
     {},
     {{FlowList::kMode, kFlowHardware},
      {FlowList::kDtr, kLineEnable},
      {FlowList::kRts, kLineEnable}},
     {kFlowCustom, kLineEnable, kLineEnable, kSoftwareNone}},
    {"None with both directions is Software",
     {},
     {{FlowList::kSoftware, kSoftwareBoth}},
     {kFlowSoftware, kLineDisable, kLineDisable, kSoftwareBoth}},
    {"Hardware with both directions is Custom",
     {},
     {{FlowList::kMode, kFlowHardware}, {FlowList::kSoftware, kSoftwareBoth}},
     {kFlowCustom, kLineDisable, kLineHandshake, kSoftwareBoth}},
    {"Software sets both directions",
     {},
     {{FlowList::kMode, kFlowSoftware}},
     {kFlowSoftware, kLineDisable, kLineDisable, kSoftwareBoth}},
    {"Software with receive only is Custom",
     {},
     {{FlowList::kMode, kFlowSoftware}, {FlowList::kSoftware, kSoftwareReceive}},
     {kFlowCustom, kLineDisable, kLineDisable, kSoftwareReceive}},
    {"transmit only shows as 2",
     {},
     {{FlowList::kSoftware, kSoftwareTransmit}},
     {kFlowCustom, kLineDisable, kLineDisable, kSoftwareTransmit}},
    {"None after Software clears both directions",
     {},
     {{FlowList::kMode, kFlowSoftware}, {FlowList::kMode, kFlowNone}},
     {kFlowNone, kLineDisable, kLineDisable, kSoftwareNone}},
    // Custom changes nothing: the scratch state's output handshake, on at the start, stays.
    {"a stored Custom stays Custom",
     {kFlowCustom, kLineDisable, kLineDisable, kSoftwareNone},
     {},
     {kFlowCustom, kLineDisable, kLineDisable, kSoftwareNone}},
    {"a stored Hardware stays Hardware",
     {kFlowHardware, kLineHandshake, kLineHandshake, kSoftwareNone},
     {},
     {kFlowHardware, kLineHandshake, kLineHandshake, kSoftwareNone}},
    {"RTS toggle is Custom",
     {},
     {{FlowList::kRts, kLineToggle}},
     {kFlowCustom, kLineDisable, kLineToggle, kSoftwareNone}},
    {"nothing selected changes nothing",
     {},
     {{FlowList::kDtr, -1}},
     {kFlowNone, kLineDisable, kLineDisable, kSoftwareNone}},
};

TEST(FlowControlState, ChoicesReconcileAsTheListsShowThem) {
  for (const FlowCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, because Reconcile keeps scratch state from one call to the
    // next.
    TFlowControlState state;
    // The first reconcile passes kMode as the changed list, as the dialog does when it opens.
    FlowChoice shown = state.Reconcile(c.loaded, FlowList::kMode);
    for (const Step& step : c.steps) {
      // The step overwrites one field of what is shown, as selecting an entry in that list would.
      switch (step.list) {
        case FlowList::kMode:
          shown.mode = step.value;
          break;
        case FlowList::kDtr:
          shown.dtr = step.value;
          break;
        case FlowList::kRts:
          shown.rts = step.value;
          break;
        case FlowList::kSoftware:
          shown.software = step.value;
          break;
      }
      // Reconcile is told which list changed: a mode change applies its preset, while a change in
      // another list re-derives the mode from the line settings.
      shown = state.Reconcile(shown, step.list);
    }
    // The comparison uses FlowChoice's equality over all four fields.
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
}  // namespace termblank
