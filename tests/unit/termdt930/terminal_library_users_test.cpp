// The users of the one terminal library binding: the first binds, the last frees, and a share
// that moves or leaves twice counts once.
#include "plugins/termdt930/terminal_library_users.h"

#include <gtest/gtest.h>

#include <utility>

#include "plugins/termdt930/terminal_library.h"

namespace {

using termdt930::IsTerminalLibraryLoaded;
using termdt930::TerminalLibraryUse;
using termdt930::TerminalLibraryUsers;

TEST(TerminalLibraryUsers, TheFirstBindsAndTheLastFrees) {
  ASSERT_EQ(TerminalLibraryUsers(), 0);
  TerminalLibraryUse first, second;
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(IsTerminalLibraryLoaded());
  ASSERT_TRUE(second.Acquire());
  EXPECT_TRUE(second.Acquire()) << "a share already held";
  EXPECT_EQ(TerminalLibraryUsers(), 2);

  // Leaving and joining again, any number of times, never unbinds under the other.
  for (int i = 0; i < 3; ++i) {
    first.Reset();
    first.Reset();
    EXPECT_TRUE(IsTerminalLibraryLoaded()) << i;
    ASSERT_TRUE(first.Acquire());
  }
  first.Reset();
  EXPECT_EQ(TerminalLibraryUsers(), 1);
  second.Reset();
  EXPECT_EQ(TerminalLibraryUsers(), 0);
  EXPECT_FALSE(IsTerminalLibraryLoaded());
}

TEST(TerminalLibraryUsers, AShareMovesWithoutCountingTwice) {
  TerminalLibraryUse taken;
  {
    TerminalLibraryUse local;
    ASSERT_TRUE(local.Acquire());
    taken = std::move(local);
    EXPECT_FALSE(local.Held());
  }
  EXPECT_TRUE(taken.Held());
  EXPECT_EQ(TerminalLibraryUsers(), 1);
  TerminalLibraryUse other;
  ASSERT_TRUE(other.Acquire());
  taken = std::move(other);  // the share it held leaves
  EXPECT_EQ(TerminalLibraryUsers(), 1);
  taken.Reset();
  EXPECT_FALSE(IsTerminalLibraryLoaded());
}

}  // namespace
