// A host that loads and unloads a plug-in all day: each cycle must give back every
// thread-local-storage index and every byte that the module took.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "pluhost/lib/host_session.h"
#include "pluhost/lib/plugin_library.h"
#include "support/process_resources.h"
#include "support/test_paths.h"

namespace {

// One load, a call that succeeds, a call that fails through the call entry (the exception
// machinery and the per-thread message), and the unload.
void Cycle(const std::wstring& path) {
  std::wstring error;
  std::unique_ptr<pluhost::PluginLibrary> lib = pluhost::PluginLibrary::Load(path, error);
  ASSERT_TRUE(lib) << testing::PrintToString(error);
  if (!lib->Control()) return;  // a module without a plug-in object answers no calls
  pluhost::Session session(*lib);
  pluhost::CallRequest count;
  count.name = L"КоличествоУстройств";
  count.kind = 2;
  EXPECT_FALSE(session.Call(count).failed);
  pluhost::CallRequest unknown;
  unknown.name = L"НетТакогоМетода";
  unknown.via_entry = true;
  EXPECT_TRUE(session.Call(unknown).failed);
}

void TwoThousandCyclesLeaveNothingBehind(const wchar_t* module) {
  const std::wstring path = testsupport::BesideTestProgram(module);
  // The first cycle warms up what the host side and the system keep for good.
  for (int i = 0; i < 3; ++i) Cycle(path);
  const int indexes = testsupport::FreeTlsIndexes();
  const size_t heap = testsupport::HeapBytesInUse();
  const size_t committed = testsupport::PrivateBytes();
  constexpr int kCycles = 2000;
  for (int i = 0; i < kCycles && !testing::Test::HasFatalFailure(); ++i) Cycle(path);
  EXPECT_EQ(testsupport::FreeTlsIndexes(), indexes);
  // A few bytes per cycle would be tens of kilobytes here; the margin is for the system's
  // own bookkeeping, which does not grow with the cycles.
  const size_t heap_after = testsupport::HeapBytesInUse();
  EXPECT_LT(heap_after, heap + 16 * 1024) << heap << " -> " << heap_after;
  const size_t committed_after = testsupport::PrivateBytes();
  EXPECT_LT(committed_after, committed + 256 * 1024) << committed << " -> " << committed_after;
}

// One test per module, so that each runs as a test of its own, in parallel with the rest.
TEST(LoadCycles, TermblankLeavesNothingBehind) {
  TwoThousandCyclesLeaveNothingBehind(L"termblank.plu");
}
TEST(LoadCycles, Termdt930LeavesNothingBehind) {
  TwoThousandCyclesLeaveNothingBehind(L"termdt930.plu");
}

}  // namespace
