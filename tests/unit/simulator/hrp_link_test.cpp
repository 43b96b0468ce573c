// The link of the simulated terminal: data operations need a complete connection; Connect and
// WaitConnect follow the fault settings read at Connect.
#include <windows.h>

#include <functional>

#include "tests/unit/simulator/hrp_fixture.h"

namespace {

using Operation = std::function<int(const termdt930::TerminalLibrary&)>;

struct NamedOperation {
  const char* name;
  Operation call;
};

// Every operation that reaches the terminal's data, each with arguments that would succeed on
// a live link.
std::vector<NamedOperation> DataOperations() {
  return {
      {"ClearGoods", [](auto& h) { return h.DT900_ClearGoods(); }},
      {"OpenGoods", [](auto& h) { return h.DT900_OpenGoods(); }},
      {"NewGoodsRecord", [](auto& h) { return h.DT900_NewGoodsRecord("1", "2", "3"); }},
      {"CloseGoods", [](auto& h) { return h.DT900_CloseGoods(); }},
      {"FindFirstOrder",
       [](auto& h) {
         char name[255];
         int32_t a, b;
         return h.DT900_FindFirstOrder(name, &a, &b);
       }},
      {"OpenOrder", [](auto& h) { return h.DT900_OpenOrder("doc"); }},
      {"DeleteOrder", [](auto& h) { return h.DT900_DeleteOrder("doc"); }},
  };
}

TEST_F(HrpTest, DataOperationsFailWithoutACompleteLink) {
  state.AddDocument("doc", {{"1", "2", "3"}});
  state.SetFault("wait_connect", "2");
  for (const NamedOperation& op : DataOperations()) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(op.call(hrp()), 0) << "before Connect";
    ASSERT_NE(hrp().Connect(), 0);
    EXPECT_EQ(hrp().WaitConnect(1000), 0);
    EXPECT_EQ(op.call(hrp()), 0) << "connection started, not complete";
    ASSERT_NE(hrp().Disconnect(), 0);
    EXPECT_EQ(op.call(hrp()), 0) << "after Disconnect";
  }
  // The same operations on a live link: the second wait completes it.
  ASSERT_NE(hrp().Connect(), 0);
  EXPECT_EQ(hrp().WaitConnect(1000), 0);
  ASSERT_NE(hrp().WaitConnect(1000), 0);
  EXPECT_NE(hrp().DT900_OpenGoods(), 0);
  EXPECT_NE(hrp().DT900_OpenOrder("doc"), 0);
}

TEST_F(HrpTest, ConnectFollowsTheSettingsAndThePort) {
  struct Case {
    const char* key;
    const char* value;
    int32_t mode;
    int32_t port;
    bool connects;
  } cases[] = {
      {"connect", "fail", 0, 0, false},
      {"connect", "ok", 0, 0, true},
      {"absent_ports", "3, 5", 1, 3, false},
      {"absent_ports", "3, 5", 1, 4, true},
      // Infrared has no port to be absent.
      {"absent_ports", "3", 0, 3, true},
      // A settings file that cannot be read fails the connection instead of being ignored.
      {"wait_connect", "soon", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    state.Store().WriteSettingsText(std::string(c.key) + " = " + c.value + "\n");
    hrp().SetPortMode(c.mode);
    hrp().SetPortNum(c.mode, c.port);
    EXPECT_EQ(hrp().Connect() != 0, c.connects);
    EXPECT_EQ(hrp().WaitConnect(1000) != 0, c.connects);
    hrp().Disconnect();
  }
  EXPECT_EQ(state.Store().ReadSettingsText(), "wait_connect = soon\n");
}

TEST_F(HrpTest, WaitConnectCompletesAtTheConfiguredWait) {
  state.SetFault("wait_connect", "3");
  ASSERT_NE(hrp().Connect(), 0);
  EXPECT_EQ(hrp().WaitConnect(1000), 0);
  EXPECT_EQ(hrp().WaitConnect(1000), 0);
  EXPECT_NE(hrp().WaitConnect(1000), 0);
  EXPECT_NE(hrp().WaitConnect(1000), 0) << "a complete link stays complete";
  EXPECT_NE(hrp().DT900_OpenGoods(), 0);
}

TEST_F(HrpTest, NeverConnectingCostsNoRealWaiting) {
  state.SetFault("wait_connect", "never");
  ASSERT_NE(hrp().Connect(), 0);
  const DWORD start = GetTickCount();
  for (int i = 0; i < 41; ++i) EXPECT_EQ(hrp().WaitConnect(1000), 0);
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_NE(hrp().Disconnect(), 0);
  EXPECT_EQ(state.CountCalls("WaitConnect"), 41u);
}

TEST_F(HrpTest, WaitingAndSlowLinkTakeTheirTimeWhenAsked) {
  state.SetFault("wait_connect", "never");
  state.SetFault("wait_sleeps", "yes");
  state.SetFault("delay_ms", "150");
  ASSERT_NE(hrp().Connect(), 0);
  DWORD start = GetTickCount();
  EXPECT_EQ(hrp().WaitConnect(300), 0);
  // Wine's tick count moves in steps of a few milliseconds.
  EXPECT_GE(GetTickCount() - start, 400u) << "the wait and the delay of the call";
  start = GetTickCount();
  hrp().SetSafeMode(1);
  EXPECT_GE(GetTickCount() - start, 130u);
}

TEST_F(HrpTest, DisconnectFaultReportsFailureAndStillDropsTheLink) {
  state.SetFault("fail.Disconnect", "1");
  ASSERT_TRUE(Link());
  EXPECT_EQ(hrp().Disconnect(), 0);
  EXPECT_EQ(hrp().DT900_OpenGoods(), 0);
  // Counting starts again at each Connect.
  ASSERT_TRUE(Link());
  EXPECT_EQ(hrp().Disconnect(), 0);
}

}  // namespace
