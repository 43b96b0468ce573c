// The goods catalogue through the exports: written between OpenGoods and CloseGoods, committed
// at CloseGoods only, kept on disk across loads, never replaced when damaged.
#include <vector>

#include "framework/win/whole_file.h"
#include "tests/unit/simulator/hrp_fixture.h"

namespace hrpsim {
// Lets gtest print a GoodsRecord in failure messages; it is found by argument-dependent lookup
// because it sits in the record's namespace.
void PrintTo(const GoodsRecord& r, std::ostream* os) {
  *os << "{" << r.code << ", " << r.price << ", " << r.name << "}";
}
}  // namespace hrpsim

namespace {

using hrpsim::GoodsRecord;

// The one record the catalogue holds before most tests begin.
const GoodsRecord kOld{"4600000000017", "89.9", "Молоко 1 л"};

int16_t Send(const termdt930::TerminalLibrary& hrp, const std::wstring& code,
             const std::wstring& price, const std::wstring& name) {
  // Returns the library's result unchanged: nonzero on success, 0 on refusal.
  return hrp.DT900_NewGoodsRecord(Ansi(code).c_str(), Ansi(price).c_str(), Ansi(name).c_str());
}

TEST_F(HrpTest, UploadIsCommittedAtCloseGoodsOnly) {
  state.Store().WriteGoods({kOld});
  ASSERT_TRUE(Link());
  // Clearing empties the stored catalogue at once, unlike an upload, which waits for CloseGoods.
  ASSERT_NE(hrp().DT900_ClearGoods(), 0);
  EXPECT_TRUE(state.Goods().empty());
  ASSERT_NE(hrp().DT900_OpenGoods(), 0);
  ASSERT_NE(Send(hrp(), L"4600000000024", L"45", L"Хлеб \"Бородинский\", 0,5 кг"), 0);
  ASSERT_NE(Send(hrp(), L"2", L"12.5", L""), 0);
  EXPECT_TRUE(state.Goods().empty()) << "nothing is written per record";
  ASSERT_NE(hrp().DT900_CloseGoods(), 0);
  // Exactly as sent, in UTF-8 on disk, quotes and commas included.
  const std::vector<GoodsRecord> expected = {
      {"4600000000024", "45", Utf8(L"Хлеб \"Бородинский\", 0,5 кг")}, {"2", "12.5", ""}};
  EXPECT_EQ(state.Goods(), expected);
  // After a successful close, the catalogue is no longer open, so a second close fails.
  EXPECT_EQ(hrp().DT900_CloseGoods(), 0) << "closed already";
}

TEST_F(HrpTest, UploadWithoutClearingAddsToTheCatalogueAndSurvivesAReload) {
  state.Store().WriteGoods({kOld});
  ASSERT_TRUE(Link());
  ASSERT_NE(hrp().DT900_OpenGoods(), 0);
  ASSERT_NE(Send(hrp(), L"5", L"1", L"Соль"), 0);
  ASSERT_NE(hrp().DT900_CloseGoods(), 0);
  ASSERT_NE(hrp().Disconnect(), 0);

  // A new load of the library reads what the first one committed.
  Reload();
  ASSERT_TRUE(Link());
  ASSERT_NE(hrp().DT900_OpenGoods(), 0);
  ASSERT_NE(Send(hrp(), L"6", L"2", L"Сахар"), 0);
  ASSERT_NE(hrp().DT900_CloseGoods(), 0);
  // Without ClearGoods, kOld stays first, and each committed upload is appended in the order it
  // was sent.
  const std::vector<GoodsRecord> expected = {
      kOld, {"5", "1", Utf8(L"Соль")}, {"6", "2", Utf8(L"Сахар")}};
  EXPECT_EQ(state.Goods(), expected);
}

TEST_F(HrpTest, ADroppedLinkLeavesTheOldCatalogue) {
  state.Store().WriteGoods({kOld});
  // The link drops (Disconnect), or the library goes away, mid-upload.
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "unloaded" : "disconnected");
    ASSERT_TRUE(Link());
    ASSERT_NE(hrp().DT900_OpenGoods(), 0);
    ASSERT_NE(Send(hrp(), L"7", L"3", L"Чай"), 0);
    if (unload)
      Reload();
    else
      hrp().Disconnect();
    // Either way, the pending record "7" is dropped, and only the catalogue committed earlier
    // remains.
    EXPECT_EQ(state.Goods(), std::vector<GoodsRecord>{kOld});
    ASSERT_TRUE(Link());
    EXPECT_EQ(hrp().DT900_CloseGoods(), 0) << "the new link has no open catalogue";
    hrp().Disconnect();
  }
}

TEST_F(HrpTest, RecordsNeedAnOpenCatalogue) {
  ASSERT_TRUE(Link());
  EXPECT_EQ(Send(hrp(), L"1", L"1", L"x"), 0);
  EXPECT_EQ(hrp().DT900_CloseGoods(), 0);
  // A null code is refused even though the catalogue is closed anyway.
  EXPECT_EQ(hrp().DT900_NewGoodsRecord(nullptr, "1", "x"), 0);
}

TEST_F(HrpTest, ADamagedCatalogueIsRefusedAndKept) {
  // The second line opens a quote that is never closed.
  const std::string damaged = "1,2,3\n\"4,5,6\n";
  win::WriteWholeFile(state.Store().GoodsFile(), damaged.data(), damaged.size());
  ASSERT_TRUE(Link());
  EXPECT_EQ(hrp().DT900_ClearGoods(), 0);
  EXPECT_EQ(hrp().DT900_OpenGoods(), 0);
  // Refused operations leave the damaged file unchanged on disk.
  EXPECT_EQ(win::ReadWholeFile(state.Store().GoodsFile()), damaged);
}

TEST_F(HrpTest, UploadFaultsFailTheirCall) {
  struct Case {
    const char* key;
    const char* value;
    std::vector<int> results;  // ClearGoods, OpenGoods, three records, CloseGoods
    size_t committed;          // records in the catalogue afterwards (one was there)
  } cases[] = {
      {"fail.ClearGoods", "1", {0, 1, 1, 1, 1, 1}, 4},
      {"fail.OpenGoods", "1", {1, 0, 0, 0, 0, 0}, 0},
      {"fail.NewGoodsRecord", "2", {1, 1, 1, 0, 1, 1}, 2},
      {"fail.CloseGoods", "1", {1, 1, 1, 1, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // Each case starts again from the single kOld record.
    state.Store().WriteGoods({kOld});
    state.Store().WriteSettingsText(std::string(c.key) + " = " + c.value + "\n");
    ASSERT_TRUE(Link());
    std::vector<int> results;
    results.push_back(hrp().DT900_ClearGoods() != 0);
    results.push_back(hrp().DT900_OpenGoods() != 0);
    for (const wchar_t* code : {L"1", L"2", L"3"})
      results.push_back(Send(hrp(), code, L"1", L"x") != 0);
    results.push_back(hrp().DT900_CloseGoods() != 0);
    EXPECT_EQ(results, c.results);
    // ClearGoods removes kOld in each case where it succeeds, so fail.NewGoodsRecord = 2 commits
    // only "1" and "3", giving 2. fail.ClearGoods keeps kOld and adds three, giving 4. A failed
    // OpenGoods or CloseGoods commits nothing after the clear, giving 0.
    EXPECT_EQ(state.Goods().size(), c.committed);
    hrp().Disconnect();
  }
}

}  // namespace
