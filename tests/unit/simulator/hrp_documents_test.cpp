// The documents through the exports: the walk, reading one, clearing, the caller's buffers, the
// faults of the reading side, and a terminal without serial records.
#include <cstring>
#include <vector>

#include "framework/win/whole_file.h"
#include "tests/unit/simulator/hrp_fixture.h"

namespace {

// One step of the walk; the name is stored in UTF-8 so it can be compared with the names given to
// AddDocument.
struct Found {
  std::string name;  // UTF-8
  int32_t position;
  int32_t total;
};

// The walk as the driver does it: FindFirstOrder, then FindNextOrder until it finds nothing.
std::vector<Found> Walk(const termdt930::TerminalLibrary& hrp) {
  std::vector<Found> found;
  // 255 bytes is the buffer size the library fills, at most 254 characters plus the terminator.
  char name[255];
  // The -1 starting values reveal whether the library wrote the integers at all.
  int32_t position = -1, total = -1;
  // FindFirstOrder starts the walk, and the first zero result from either call ends it.
  for (int16_t ok = hrp.DT900_FindFirstOrder(name, &position, &total); ok != 0;
       ok = hrp.DT900_FindNextOrder(name, &position, &total)) {
    // The library returns the name in the ANSI code page; it is widened, then turned into UTF-8.
    found.push_back({Utf8(win::AnsiToWide(name)), position, total});
  }
  return found;
}

TEST_F(HrpTest, WalkAndReadEveryDocument) {
  // B is added before A, so the walk's order by name can be told apart from the order of
  // insertion.
  state.AddDocument(Utf8(L"Приход Б"), {{"4600000000017", "12.50", "2.5"}});
  state.AddDocument(Utf8(L"Приход А"), {{"1", "1", "1"}, {"2", "2", Utf8(L"два")}});
  ASSERT_TRUE(Link());
  // In the order of the names; the integers are the place in the walk and the walk's length.
  const std::vector<Found> walk = Walk(hrp());
  ASSERT_EQ(walk.size(), 2u);
  EXPECT_EQ(walk[0].name, Utf8(L"Приход А"));
  EXPECT_EQ(walk[0].position, 1);
  EXPECT_EQ(walk[0].total, 2);
  EXPECT_EQ(walk[1].name, Utf8(L"Приход Б"));
  EXPECT_EQ(walk[1].position, 2);

  ASSERT_NE(hrp().DT900_OpenOrder(Ansi(L"Приход А").c_str()), 0);
  int32_t count = -1;
  ASSERT_NE(hrp().DT900_GetOrderCount(&count), 0);
  EXPECT_EQ(count, 2);
  char code[255], price[255], quantity[255];
  // Record indexes count from 0, so index 1 is the second record, "2".
  ASSERT_NE(hrp().DT900_ReadOrderRecord(1, code, price, quantity), 0);
  EXPECT_STREQ(code, "2");
  EXPECT_STREQ(price, "2");
  EXPECT_EQ(std::string(quantity), Ansi(L"два"));
  // With a count of 2, the only valid indexes are 0 and 1; both 2 and -1 are refused.
  EXPECT_EQ(hrp().DT900_ReadOrderRecord(2, code, price, quantity), 0) << "past the end";
  EXPECT_EQ(hrp().DT900_ReadOrderRecord(-1, code, price, quantity), 0);
  hrp().DT900_CloseOrder();
  // After CloseOrder, no document is open, so the count and record reads fail.
  EXPECT_EQ(hrp().DT900_GetOrderCount(&count), 0) << "closed";
  EXPECT_EQ(hrp().DT900_ReadOrderRecord(0, code, price, quantity), 0) << "closed";
  EXPECT_EQ(hrp().DT900_OpenOrder("absent"), 0);
}

TEST_F(HrpTest, NoDocumentsIsFoundAsNone) {
  ASSERT_TRUE(Link());
  EXPECT_TRUE(Walk(hrp()).empty());
}

TEST_F(HrpTest, ClearingDuringTheWalkRemovesTheDocumentAndTheWalkGoesOn) {
  for (const char* name : {"a", "b", "c"}) state.AddDocument(name, {{"1", "1", "1"}});
  ASSERT_TRUE(Link());
  char name[255];
  int32_t a, b;
  ASSERT_NE(hrp().DT900_FindFirstOrder(name, &a, &b), 0);
  // Clearing the document the walk stands on removes it but does not end the walk.
  hrp().DT900_ClearOrder(name);
  EXPECT_NE(hrp().DT900_DeleteOrder("c"), 0);
  EXPECT_EQ(hrp().DT900_DeleteOrder("c"), 0) << "deleted already";
  ASSERT_NE(hrp().DT900_FindNextOrder(name, &a, &b), 0);
  EXPECT_STREQ(name, "b");
  // The walk sees deletions made after it began, so it ends after "b".
  EXPECT_EQ(hrp().DT900_FindNextOrder(name, &a, &b), 0) << "c was deleted after the walk began";
  EXPECT_EQ(state.DocumentNames(), std::vector<std::string>{"b"});
  // The integer pointers are optional.
  EXPECT_NE(hrp().DT900_FindFirstOrder(name, nullptr, nullptr), 0);
}

TEST_F(HrpTest, LongStoredTextsAreCutToTheCallersBuffer) {
  // 300 characters is longer than the 255-byte buffers, which forces a cut.
  const std::string long_text(300, 'x');
  state.AddDocument(std::string(150, 'n'), {{long_text, long_text, "1"}});
  ASSERT_TRUE(Link());
  // Each buffer sits in a larger block whose tail must stay untouched.
  char name[400], code[400], price[400], quantity[400];
  // Filling every byte with '#' shows any write past the first 255 bytes.
  for (char* buffer : {name, code, price, quantity}) std::memset(buffer, '#', 400);
  int32_t a, b;
  ASSERT_NE(hrp().DT900_FindFirstOrder(name, &a, &b), 0);
  ASSERT_NE(hrp().DT900_OpenOrder(name), 0);
  ASSERT_NE(hrp().DT900_ReadOrderRecord(0, code, price, quantity), 0);
  EXPECT_EQ(std::string(name), std::string(150, 'n'));
  for (const char* buffer : {code, price}) {
    // 254 characters plus the terminator fill exactly 255 bytes; buffer[255] is the first byte
    // after them.
    EXPECT_EQ(std::strlen(buffer), 254u);
    EXPECT_EQ(buffer[255], '#') << "written past the 255 bytes";
  }
  EXPECT_STREQ(quantity, "1");
}

TEST_F(HrpTest, ADamagedDocumentFailsToOpenAndIsKept) {
  state.AddDocument("doc", {});
  const std::string damaged = "1,2\n";
  // Overwrites the stored document with content the store cannot read as a document.
  win::WriteWholeFile(state.Store().DocumentFile("doc"), damaged.data(), damaged.size());
  ASSERT_TRUE(Link());
  EXPECT_EQ(hrp().DT900_OpenOrder("doc"), 0);
  // A failed open leaves the damaged file byte for byte as it was.
  EXPECT_EQ(win::ReadWholeFile(state.Store().DocumentFile("doc")), damaged);
}

TEST_F(HrpTest, ReadingFaultsFailTheirCall) {
  struct Case {
    const char* key;
    const char* value;
    // FindFirstOrder, OpenOrder "a", GetOrderCount, three records, OpenOrder "b"
    std::vector<int> results;
  } cases[] = {
      {"fail.FindFirstOrder", "1", {0, 1, 1, 1, 1, 1, 1}},
      {"fail.OpenOrder", "a", {1, 0, 0, 0, 0, 0, 1}},
      {"fail.GetOrderCount", "1", {1, 1, 0, 1, 1, 1, 1}},
      {"fail.ReadOrderRecord", "3", {1, 1, 1, 1, 1, 0, 1}},
  };
  for (const char* name : {"a", "b"})
    state.AddDocument(name, {{"1", "1", "1"}, {"2", "2", "2"}, {"3", "3", "3"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // Each case sets a single fault; the number picks which call fails, so "fail.ReadOrderRecord =
    // 3" fails the third read (index 2). "fail.OpenOrder = a" fails only the opening of "a", after
    // which the count and reads have no open document, while "b" still opens.
    state.Store().WriteSettingsText(std::string(c.key) + " = " + c.value + "\n");
    ASSERT_TRUE(Link());
    char name[255], code[255], price[255], quantity[255];
    int32_t a, b, count;
    std::vector<int> results;
    results.push_back(hrp().DT900_FindFirstOrder(name, &a, &b) != 0);
    results.push_back(hrp().DT900_OpenOrder("a") != 0);
    results.push_back(hrp().DT900_GetOrderCount(&count) != 0);
    for (int32_t i = 0; i < 3; ++i)
      results.push_back(hrp().DT900_ReadOrderRecord(i, code, price, quantity) != 0);
    results.push_back(hrp().DT900_OpenOrder("b") != 0);
    EXPECT_EQ(results, c.results);
    // Disconnecting between cases lets the next Link start from the next case's settings.
    hrp().Disconnect();
  }
}

TEST_F(HrpTest, SerialOperationsFindNothing) {
  ASSERT_TRUE(Link());
  // Sentinel values show that the failing serial calls write nothing into the buffers.
  char name[255] = "unchanged";
  int32_t a = 7, b = 7, count = 7;
  EXPECT_EQ(hrp().DT900_FindFirstSerial(name, &a, &b), 0);
  EXPECT_EQ(hrp().DT900_FindNextSerial(name, &a, &b), 0);
  EXPECT_EQ(hrp().DT900_OpenSerial("s"), 0);
  EXPECT_EQ(hrp().DT900_GetSerialCount(&count), 0);
  EXPECT_EQ(hrp().DT900_ReadSerialRecord(0, name), 0);
  EXPECT_EQ(hrp().DT900_DeleteSerial("s"), 0);
  hrp().DT900_CloseSerial();
  hrp().DT900_ClearSerial("s");
  EXPECT_STREQ(name, "unchanged");
  // 21 is three untouched 7s.
  EXPECT_EQ(a + b + count, 21);
}

}  // namespace
