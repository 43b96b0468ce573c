// The driver binds the terminal library each time a device is switched on and frees it when
// the last one is switched off; a host that does so all day must not run out of what the
// library's runtime takes from the process.
#include <gtest/gtest.h>

#include "tests/support/process_resources.h"
#include "tests/unit/simulator/hrp_fixture.h"

namespace {

// One index lost per cycle shows in the count at once; 500 cycles keep the test short.
TEST_F(HrpTest, BindingAndFreeingFiveHundredTimesLeavesNothingBehind) {
  auto cycle = [this] {
    Reload();
    EXPECT_TRUE(Link());
    EXPECT_NE(hrp().Disconnect(), 0);
  };
  for (int i = 0; i < 3; ++i) cycle();
  const int indexes = testsupport::FreeTlsIndexes();
  const size_t heap = testsupport::HeapBytesInUse();
  for (int i = 0; i < 500 && !HasFatalFailure(); ++i) cycle();
  EXPECT_EQ(testsupport::FreeTlsIndexes(), indexes);
  const size_t heap_after = testsupport::HeapBytesInUse();
  EXPECT_LT(heap_after, heap + 16 * 1024) << heap << " -> " << heap_after;
}

}  // namespace
