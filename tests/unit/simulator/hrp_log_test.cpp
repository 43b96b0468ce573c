// The exchange log: one line per call with its arguments, its result and, for a 0 result, why.
#include <windows.h>

#include <vector>

#include "framework/win/whole_file.h"
#include "tests/unit/simulator/hrp_fixture.h"

namespace {

TEST_F(HrpTest, LogShowsEveryCallInOrderWithArgumentsAndResults) {
  // A wait of 2 makes the first WaitConnect return 0 and the second return 1, as the log below
  // expects.
  state.SetFault("wait_connect", "2");
  // The setters are logged with their arguments but no "= result" part.
  hrp().SetSafeMode(1);
  hrp().SetPortMode(1);
  hrp().SetPortNum(1, 3);
  ASSERT_NE(hrp().Connect(), 0);
  hrp().WaitConnect(1000);
  hrp().WaitConnect(1000);
  hrp().DT900_OpenGoods();
  hrp().DT900_NewGoodsRecord("46", "12.5", Ansi(L"Молоко \"Лесное\"").c_str());
  hrp().DT900_CloseGoods();
  // The second close fails and is logged with its reason after " -- ".
  hrp().DT900_CloseGoods();
  hrp().Disconnect();

  const std::vector<testsupport::LoggedCall> calls = state.Calls();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"SetSafeMode", "(1)"},
      {"SetPortMode", "(1)"},
      {"SetPortNum", "(1, 3)"},
      {"Connect", "() = 1"},
      {"WaitConnect", "(1000) = 0"},
      {"WaitConnect", "(1000) = 1"},
      {"DT900_OpenGoods", "() = 1"},
      // Texts readable, Cyrillic included, a quote doubled.
      {"DT900_NewGoodsRecord", Utf8(L"(\"46\", \"12.5\", \"Молоко \"\"Лесное\"\"\") = 1")},
      {"DT900_CloseGoods", "() = 1"},
      {"DT900_CloseGoods", Utf8(L"() = 0 -- справочник товаров не открыт")},
      {"Disconnect", "() = 1"},
  };
  // Each call gives exactly one line, so the counts must match before the lines are compared pair
  // by pair.
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].first) << "line " << i;
    EXPECT_EQ(calls[i].rest, expected[i].second) << "line " << i;
  }
}

TEST_F(HrpTest, LogShowsWhatTheLibraryWroteIntoTheBuffers) {
  state.AddDocument("doc", {{"460", "12.50", "2"}});
  ASSERT_TRUE(Link());
  char name[255], code[255], price[255], quantity[255];
  int32_t a, b, count;
  hrp().DT900_FindFirstOrder(name, &a, &b);
  hrp().DT900_OpenOrder("doc");
  hrp().DT900_GetOrderCount(&count);
  hrp().DT900_ReadOrderRecord(0, code, price, quantity);
  // A document's record lines reach the file with the next other call.
  hrp().DT900_CloseOrder();
  const std::vector<testsupport::LoggedCall> calls = state.Calls();
  // Seven lines: Connect and WaitConnect from Link, then the five calls below.
  ASSERT_EQ(calls.size(), 7u);
  // Text after "->" is what the library wrote back: the name, the position and the total.
  EXPECT_EQ(calls[2].rest, "() = 1 -> \"doc\", 1, 1");
  EXPECT_EQ(calls[3].rest, "(\"doc\") = 1");
  EXPECT_EQ(calls[4].rest, "() = 1 -> 1");
  EXPECT_EQ(calls[5].rest, "(0) = 1 -> \"460\", \"12.50\", \"2\"");
  EXPECT_EQ(calls[6].name, "DT900_CloseOrder");
}

TEST_F(HrpTest, RecordLinesOfALongUploadAreAllInTheLogAfterCloseGoods) {
  ASSERT_TRUE(Link());
  ASSERT_NE(hrp().DT900_OpenGoods(), 0);
  // 5000 is above the number of lines the log holds back, so every line must still arrive by the
  // time CloseGoods returns.
  const int records = 5000;  // more than one buffer's worth of lines
  for (int i = 0; i < records; ++i)
    ASSERT_NE(hrp().DT900_NewGoodsRecord(std::to_string(i).c_str(), "1", "x"), 0);
  ASSERT_NE(hrp().DT900_CloseGoods(), 0);
  EXPECT_EQ(state.CountCalls("DT900_NewGoodsRecord"), static_cast<size_t>(records));
  EXPECT_EQ(state.CallNames().back(), "DT900_CloseGoods");
  // The same 5000 records are also committed to the catalogue.
  EXPECT_EQ(state.Goods().size(), static_cast<size_t>(records));
}

TEST_F(HrpTest, ANewStateFolderIsLoggedFromTheFirstCall) {
  // A subfolder that does not exist yet.
  const std::wstring fresh = state.Folder() + L"\\new";
  // The library is not reloaded, so its very first call must create the new folder and log there.
  SetEnvironmentVariableW(hrpsim::kStateVariable, fresh.c_str());
  hrp().SetSafeMode(1);
  const std::string log = win::ReadWholeFile(hrpsim::TerminalStore(fresh).LogFile());
  EXPECT_NE(log.find(" SetSafeMode(1)\r\n"), std::string::npos) << log;
  // Restores the original folder for the rest of the test and for TearDown.
  SetEnvironmentVariableW(hrpsim::kStateVariable, state.Folder().c_str());
}

}  // namespace
