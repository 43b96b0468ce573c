// The Casio driver as the host drives it: termdt930.plu with the simulated Hrp.dll beside it,
// each test with a fresh terminal state. Goods down, documents back as a table or a text file,
// the driver's result codes and texts, the library shared between devices, calls that re-enter
// mid-exchange.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "pluhost/lib/host_arguments.h"
#include "pluhost/lib/host_csv.h"
#include "pluhost/lib/host_script.h"
#include "support/termblank_session.h"
#include "support/terminal_simulator.h"

namespace {

using pluhost::CallOutcome;
using testsupport::HostVariant;
using testsupport::IntOf;
using testsupport::TextOf;

// Drives the termdt930.plu driver through a TermblankSession and checks what reached the simulated
// terminal: its call log, its catalogue of goods, its stored documents and the faults injected
// into it. CasioTerminal's SetUp adds the first device and switches it on, so every test starts
// with a device that is on. FreshTerminal swaps in a new SimulatorState between the cases of a
// table, so each case's log and goods are judged alone. The helpers wrap the goods upload, the
// reading of documents into a table or a text file, and the result code with its text.
// ReentrantCalls runs host calls from a window message that the driver pumps mid-exchange, and
// CasioWithoutLibrary loads a copy of the module from a folder that lacks the library.
constexpr int32_t kBusy = 17;
// The driver's text for kBusy. The test compares it character for character with the nested calls
// refused mid-exchange.
constexpr wchar_t kBusyText[] = L"Терминал занят: обмен данными с ним еще не закончен";

// The driver takes its table arguments as host table objects, so the cells are wrapped before they
// are passed.
HostVariant Table(const pluhost::TableCells& cells) {
  return HostVariant::Object(pluhost::MakeHostTable(cells));
}

// A goods row: kind, code, name, text, price, flag.
std::vector<HostVariant> GoodsRow(const std::wstring& code, HostVariant price,
                                  const std::wstring& name = L"Товар") {
  // Kind is fixed at 1, the extra text at "доп" and the flag at 0. Only the price is a variant, so
  // tests can send it as a double, an integer or a text.
  return {HostVariant::Int(1),       HostVariant::Text(code), HostVariant::Text(name),
          HostVariant::Text(L"доп"), std::move(price),        HostVariant::Int(0)};
}

HostVariant TwoGoods() {
  // The default valid upload: one price is a double and one an integer, so a success leaves
  // exactly 2 goods on the terminal.
  return Table({GoodsRow(L"4600000000017", HostVariant::Double(89.9), L"Молоко 1 л"),
                GoodsRow(L"4600000000024", HostVariant::Int(45), L"Хлеб ржаной")});
}

pluhost::TableCells Cells(const HostVariant& table) {
  pluhost::TableCells cells;
  std::wstring error;
  // A failed read records a non-fatal failure with the reader's error and still returns whatever
  // cells holds, so callers check sizes before indexing.
  EXPECT_TRUE(pluhost::ReadTable(table.Get().pdispVal, cells, &error))
      << testing::PrintToString(error);
  return cells;
}

class CasioTerminal : public testsupport::TermblankSession {
 protected:
  // Defaults to the module beside the test program. CasioWithoutLibrary passes a copy from another
  // folder instead.
  explicit CasioTerminal(std::wstring module = testsupport::BesideTestProgram(L"termdt930.plu"))
      : TermblankSession(std::move(module)) {}

  void SetUp() override {
    TermblankSession::SetUp();
    // Stops if the base setup failed fatally, so AddDevice never runs on a session that did not
    // start.
    if (HasFatalFailure()) return;
    AddDevice(testsupport::kFirstDevice, L"Склад");
    if (HasFatalFailure()) return;
    // The ASSERT ends the test if the device did not switch on, printing the code and the text the
    // driver gave.
    CallOutcome on = Call(L"Включить", {HostVariant::Int(1)});
    ASSERT_FALSE(on.failed) << on.code << " " << testing::PrintToString(on.description);
  }

  // A fresh terminal for the next case of a table.
  void FreshTerminal() {
    // The old state is destroyed before the new one is built. Terminal() dereferences terminal_,
    // so it is only valid again after the emplace.
    terminal_.reset();
    terminal_.emplace();
  }
  const testsupport::SimulatorState& Terminal() const { return *terminal_; }

  // "ЗаписатьДанные" with the goods in row 0 and, when given, the flag in row 1.
  CallOutcome WriteGoods(HostVariant goods, std::optional<HostVariant> flag = std::nullopt) {
    // The argument is one column: the goods table is the only cell of row 0, and the flag is a
    // second row. A second column instead is refused with 20028, as ArgumentsOfTheWrongShape
    // shows.
    pluhost::TableCells argument = {{std::move(goods)}};
    if (flag) argument.push_back({*flag});
    return Call(L"ЗаписатьДанные", {Table(argument)});
  }
  CallOutcome ReadDocuments(HostVariant clear) {
    // The clear flag is the only cell. Integer 0 keeps the documents, integer 1 clears each
    // document read, and the text "1" is refused with 4.
    return Call(L"ПрочитатьДанные", {Table({{std::move(clear)}})});
  }
  CallOutcome ReadToFile(const std::wstring& file) {
    return Call(L"ПрочитатьДанныеФайл", {Table({{HostVariant::Text(file)}})});
  }
  // The code the last exchange left for the device. A conversion failure does not overwrite it, as
  // the conversion tests show.
  int32_t Result() { return IntOf(Get(L"Результат").result); }
  std::wstring Description(int32_t code) {
    return TextOf(Call(L"ResultDescription", {HostVariant::Int(code)}).result);
  }
  // The records of the one-cell table that "ПрочитатьДанные" leaves in its argument.
  pluhost::TableCells RecordsOf(const CallOutcome& outcome) {
    // "ПрочитатьДанные" leaves one argument holding a 1×1 table, and that table's cell holds the
    // records table. Each level is checked before the next is opened, so a bad shape returns no
    // records instead of indexing past the end.
    EXPECT_EQ(outcome.args.size(), 1u);
    if (outcome.args.empty()) return {};
    pluhost::TableCells outer = Cells(outcome.args[0]);
    EXPECT_EQ(outer.size(), 1u);
    if (outer.size() != 1 || outer[0].size() != 1) return {};
    EXPECT_EQ(outer[0][0].Get().vt, VT_DISPATCH);
    return Cells(outer[0][0]);
  }
  std::wstring TempFile(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps concurrent runs from sharing a file, for example
    // "casio-1234-documents.txt".
    return std::wstring(temp) + L"casio-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
  }

  // Built with the fixture before SetUp switches the device on, so that switch-on's SetPortMode
  // and SetPortNum calls are in its log.
  std::optional<testsupport::SimulatorState> terminal_{std::in_place};
};

// Each case begins on a fresh terminal, so DT900_ClearGoods and Connect in the log belong to that
// case's upload alone.
TEST_F(CasioTerminal, TheSecondRowDecidesWhetherTheGoodsAreClearedFirst) {
  struct Case {
    const char* label;
    std::optional<HostVariant> flag;
    int32_t code;
    bool cleared;
  } cases[] = {
      {"no second row", std::nullopt, 0, true},
      {"integer 0", HostVariant::Int(0), 0, true},
      {"integer 1", HostVariant::Int(1), 0, false},
      {"double 1.0", HostVariant::Double(1.0), 0, false},
      {"text 1", HostVariant::Text(L"1"), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshTerminal();
    CallOutcome outcome = WriteGoods(TwoGoods(), c.flag);
    EXPECT_EQ(outcome.code, c.code) << testing::PrintToString(outcome.description);
    EXPECT_EQ(Terminal().WasCalled("DT900_ClearGoods"), c.cleared);
    // A wrong flag is refused before the terminal is contacted.
    EXPECT_EQ(Terminal().WasCalled("Connect"), c.code == 0);
    // Only a successful upload commits goods. The "text 1" case, refused with 4, leaves none.
    EXPECT_EQ(Terminal().Goods().size(), c.code == 0 ? 2u : 0u);
  }
}

TEST_F(CasioTerminal, PricesGoAsTheTerminalReadsThemAndOnlyCodeAndNameWithThem) {
  CallOutcome outcome = WriteGoods(
      Table({GoodsRow(L"1", HostVariant::Double(12.5), L"Сыр"),
             GoodsRow(L"2", HostVariant::Int(100)), GoodsRow(L"3", HostVariant::Text(L"89,90"))}));
  ASSERT_FALSE(outcome.failed) << testing::PrintToString(outcome.description);
  // The integer 100 goes as "100", 12.5 as "12.5", and the text "89,90" with a decimal comma as
  // "89.9", with the point and the trailing zero dropped. Rows without a given name carry the
  // GoodsRow default.
  const std::vector<hrpsim::GoodsRecord> expected = {
      {"1", "12.5", "Сыр"}, {"2", "100", "Товар"}, {"3", "89.9", "Товар"}};
  EXPECT_EQ(Terminal().Goods(), expected);
  std::vector<std::string> sent;
  // Each DT900_NewGoodsRecord entry's rest holds the argument list before " =". The expected lists
  // show that only code, price and name are passed, never the kind, the extra text or the flag.
  for (const auto& call : Terminal().Calls())
    if (call.name == "DT900_NewGoodsRecord")
      sent.push_back(call.rest.substr(0, call.rest.find(" =")));
  EXPECT_EQ(sent, (std::vector<std::string>{R"(("1", "12.5", "Сыр"))", R"(("2", "100", "Товар"))",
                                            R"(("3", "89.9", "Товар"))"}));
  EXPECT_EQ(Result(), 0);
}

TEST_F(CasioTerminal, LibraryFailuresEndTheUploadWithTheirCodeAndCloseTheLink) {
  struct Case {
    const char* key;
    const char* value;
    int32_t code;
    const wchar_t* text;
    // Library calls that must not appear after the fault. They show that the upload stops at the
    // failing step.
    std::vector<std::string> not_called;
  } cases[] = {
      {"fail.ClearGoods", "1", 10, L"Ошибка обмена данными", {"DT900_OpenGoods"}},
      {"fail.OpenGoods", "1", 10, L"Ошибка обмена данными", {"DT900_NewGoodsRecord"}},
      {"fail.NewGoodsRecord", "2", 10, L"Ошибка обмена данными", {"DT900_CloseGoods"}},
      {"fail.CloseGoods", "1", 10, L"Ошибка обмена данными", {}},
      {"connect", "fail", 11, L"Нет связи с терминалом", {"WaitConnect", "DT900_OpenGoods"}},
      {"wait_connect",
       "never",
       12,
       L"Связь НЕ была установлена. Превышено время ожидания",
       {"DT900_OpenGoods"}},
  };
  // Each case injects one fault into a fresh terminal. Whatever the fault, the link is closed and
  // no goods are committed.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    FreshTerminal();
    Terminal().SetFault(c.key, c.value);
    CallOutcome outcome = WriteGoods(TwoGoods());
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.description, c.text);
    // The failing code is both returned and stored, so Result() and Description give back the same
    // code and text.
    EXPECT_EQ(Result(), c.code);
    EXPECT_EQ(Description(c.code), c.text);
    EXPECT_TRUE(Terminal().WasCalled("Disconnect"));
    for (const std::string& name : c.not_called) EXPECT_FALSE(Terminal().WasCalled(name)) << name;
    EXPECT_TRUE(Terminal().Goods().empty()) << "the catalogue is committed only when closed";
  }
  // The last case: the link was waited for exactly 41 times.
  EXPECT_EQ(Terminal().CountCalls("WaitConnect"), 41u);
}

// First provokes code 12, so the Result() of 0 expected later must have been stored by the second
// exchange and not left over.
TEST_F(CasioTerminal, AGoodsCellThatDoesNotConvertNamesItsRowAndIsNoDeviceResult) {
  Terminal().SetFault("wait_connect", "never");
  ASSERT_EQ(WriteGoods(TwoGoods()).code, 12);
  FreshTerminal();
  pluhost::TableCells goods = {GoodsRow(L"1", HostVariant::Int(5)),
                               GoodsRow(L"2", HostVariant::Int(6))};
  // Row 1, column 5 is the flag. The message counts both from 0: "строка 1, колонка 5".
  goods[1][5] = HostVariant::Text(L"abc");
  CallOutcome outcome = WriteGoods(Table(goods));
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.description,
            L"Таблица товаров, строка 1, колонка 5: \"abc\" не является целым числом");
  EXPECT_NE(outcome.code, 12);
  // The exchange had stored 0 (the device was on); the conversion is not the device's code.
  EXPECT_EQ(Result(), 0);
  // Row 0 went to the terminal before row 1 failed to convert, so rows are converted one at a time
  // during the upload. Neither CloseGoods nor a committed catalogue follows.
  EXPECT_EQ(Terminal().CountCalls("DT900_NewGoodsRecord"), 1u) << "the row before was sent";
  EXPECT_FALSE(Terminal().WasCalled("DT900_CloseGoods"));
  EXPECT_TRUE(Terminal().WasCalled("Disconnect"));
  EXPECT_TRUE(Terminal().Goods().empty());
}

// Two documents with 3 records in all are read back as one flat list of records.
TEST_F(CasioTerminal, DocumentsComeBackAsOneCellHoldingTheRecords) {
  Terminal().AddDocument("Приход 1",
                         {{"4600000000017", "12.50", "2"}, {"4600000000024", "45", "1"}});
  Terminal().AddDocument("Приход 2", {{"4600000000031", "89.90", "2.5"}});
  // Reads with 0, so the documents stay for the clearing read below.
  CallOutcome kept = ReadDocuments(HostVariant::Int(0));
  ASSERT_FALSE(kept.failed) << testing::PrintToString(kept.description);
  const pluhost::TableCells records = RecordsOf(kept);
  ASSERT_EQ(records.size(), 3u);
  const wchar_t* codes[] = {L"4600000000017", L"4600000000024", L"4600000000031"};
  const double quantities[] = {2, 1, 2.5};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    // Each record has six cells. The index runs 0, 1, 2 across both documents without restarting,
    // cells 2 and 3 are empty texts, cell 4 is the quantity as a double (2, 1, 2.5), and cell 5 is
    // 0. The terminal's price appears in none of them.
    ASSERT_EQ(records[i].size(), 6u);
    EXPECT_EQ(records[i][0].Get().vt, VT_I4);
    EXPECT_EQ(IntOf(records[i][0]), static_cast<int32_t>(i));
    EXPECT_EQ(TextOf(records[i][1]), codes[i]);
    EXPECT_EQ(records[i][2].Get().vt, VT_BSTR);
    EXPECT_EQ(TextOf(records[i][2]), L"");
    EXPECT_EQ(TextOf(records[i][3]), L"");
    EXPECT_EQ(records[i][4].Get().vt, VT_R8);
    EXPECT_EQ(records[i][4].Get().dblVal, quantities[i]);
    EXPECT_EQ(IntOf(records[i][5]), 0);
  }
  EXPECT_EQ(Terminal().DocumentNames().size(), 2u) << "0 keeps the documents";
  EXPECT_FALSE(Terminal().WasCalled("DT900_ClearOrder"));

  // The text "1" is refused with 4 and clears nothing: the next read still returns all 3 records.
  EXPECT_EQ(ReadDocuments(HostVariant::Text(L"1")).code, 4);
  CallOutcome cleared = ReadDocuments(HostVariant::Int(1));
  ASSERT_FALSE(cleared.failed) << testing::PrintToString(cleared.description);
  EXPECT_EQ(RecordsOf(cleared).size(), 3u);
  EXPECT_TRUE(Terminal().DocumentNames().empty()) << "1 clears each document read";
  // Nothing is left after the clearing read, so a third read gives 14, the same code as the "no
  // documents" case of the walk test.
  EXPECT_EQ(ReadDocuments(HostVariant::Int(1)).code, 14);
}

TEST_F(CasioTerminal, ABadRecordInTheSecondDocumentLosesNoDocument) {
  Terminal().AddDocument("Приход 1", {{"4600000000017", "12.50", "2"}});
  // The bad price sits in the second document's record 1. Prices are converted even though the
  // returned records do not carry them.
  Terminal().AddDocument("Приход 2", {{"4600000000024", "45", "1"}, {"4600000000031", "9,x", "1"}});
  CallOutcome outcome = ReadDocuments(HostVariant::Int(1));
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.description,
            L"Документ \"Приход 2\", запись 1: цена \"9,x\" не является числом");
  EXPECT_EQ(Result(), 0) << "no device code for a conversion";
  // The first document read cleanly, yet it is not cleared either: one bad record keeps every
  // document on the terminal, while the order is still closed and the link dropped.
  EXPECT_EQ(Terminal().DocumentNames(), (std::vector<std::string>{"Приход 1", "Приход 2"}));
  EXPECT_FALSE(Terminal().WasCalled("DT900_ClearOrder"));
  EXPECT_TRUE(Terminal().WasCalled("DT900_CloseOrder"));
  EXPECT_TRUE(Terminal().WasCalled("Disconnect"));
}

TEST_F(CasioTerminal, AWalkThatEndsEarlyKeepsWhatWasRead) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> faults;
    std::vector<std::string> documents;  // the first two hold records, the third none
    int32_t code;
    size_t records;
    // The documents the terminal still holds after a read with clearing on.
    std::vector<std::string> left_after_clearing;
  } cases[] = {
      {"no documents", {}, {}, 14, 0, {}},
      {"documents without records", {}, {"Пусто 1", "Пусто 2"}, 15, 0, {"Пусто 1", "Пусто 2"}},
      {"second fails to open", {{"fail.OpenOrder", "Б"}}, {"А", "Б"}, 0, 2, {"Б"}},
      // The first document's second record: it is read in part, so neither is cleared.
      {"a record fails to read", {{"fail.ReadOrderRecord", "2"}}, {"А", "Б"}, 0, 1, {"А", "Б"}},
      {"next document fails", {{"fail.FindNextOrder", "1"}}, {"А", "Б"}, 0, 2, {"Б"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshTerminal();
    for (const std::string& name : c.documents) {
      // rfind at position 0 is a prefix test. Names starting "Пусто" get no records; the others
      // get two each.
      if (name.rfind("Пусто", 0) == 0)
        Terminal().AddDocument(name, {});
      else
        Terminal().AddDocument(name, {{"1", "1", "1"}, {"2", "2", "2"}});
    }
    // For example, "fail.OpenOrder" = "Б" makes the second document fail to open. "А" was read
    // whole (2 records) and cleared, and "Б" is left.
    for (const auto& [key, value] : c.faults) Terminal().SetFault(key, value);
    CallOutcome outcome = ReadDocuments(HostVariant::Int(1));
    EXPECT_EQ(outcome.code, c.code) << testing::PrintToString(outcome.description);
    // Records are checked only on success, because the failing cases carry no records table to
    // unwrap.
    if (c.code == 0) EXPECT_EQ(RecordsOf(outcome).size(), c.records);
    EXPECT_EQ(Terminal().DocumentNames(), c.left_after_clearing);
    EXPECT_TRUE(Terminal().WasCalled("Disconnect"));
  }
}

TEST_F(CasioTerminal, DocumentsGoToAnEightBitFileAndStay) {
  Terminal().AddDocument("Приход", {{"4600000000017", "12.50", "2.5"}, {"АБВ", "1", "3"}});
  const std::wstring file = TempFile(L"documents.txt");
  CallOutcome outcome = ReadToFile(file);
  ASSERT_FALSE(outcome.failed) << testing::PrintToString(outcome.description);
  const std::string text = win::ReadWholeFile(file);
  DeleteFileW(file.c_str());
  // The first line is a date in dd.mm.yyyy form with an optional time. Then each record gives its
  // index and ")", a tab, the code, a tab and the quantity with a decimal comma, ending in CRLF.
  // The Cyrillic code is matched in the ANSI code page, because the file is 8-bit.
  const std::regex form(
      "\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)?\r\n"
      "0\\)\t4600000000017\t2,5\r\n"
      "1\\)\t" +
      win::WideToAnsi(L"АБВ") + "\t3\r\n");
  EXPECT_TRUE(std::regex_match(text, form)) << testing::PrintToString(text);
  // Writing to a file never clears: the one document stays and DT900_ClearOrder is not called.
  EXPECT_EQ(Terminal().DocumentNames().size(), 1u);
  EXPECT_FALSE(Terminal().WasCalled("DT900_ClearOrder"));

  // A device that is off: 3, and the file is there, empty.
  ASSERT_FALSE(Call(L"Выключить", {HostVariant::Int(0)}).failed);
  // The file is filled with "old" first, so the empty file afterwards shows the driver truncated
  // it rather than leaving it as it was or deleting it.
  win::WriteWholeFile(file, "old", 3);
  EXPECT_EQ(ReadToFile(file).code, 3);
  EXPECT_TRUE(win::IsExistingFile(file));
  EXPECT_EQ(win::ReadWholeFile(file), "");
  DeleteFileW(file.c_str());
}

TEST_F(CasioTerminal, ResultTextsOfTheDriver) {
  struct Case {
    int32_t code;
    const wchar_t* text;
  } cases[] = {
      {0, L"Операция выполнена успешно"},
      {6, L"Ошибка в данных"},
      {9, L""},  // the last file write's message: none yet
      {13, L"Отсутствует библиотека HRP.dll"},
      {15, L"В накладных нет ни одной записи"},
      {16, L"Неопределенная ошибка"},
      {kBusy, kBusyText},
      {-1, L"Неопределенная ошибка"},
  };
  // -1 and 16 share the undefined-error text. 9 has no text until a file write has failed, as the
  // locked-file test shows.
  for (const Case& c : cases) EXPECT_EQ(Description(c.code), c.text) << c.code;
}

TEST_F(CasioTerminal, ArgumentsOfTheWrongShape) {
  // Two columns: the driver reads its argument as one column.
  CallOutcome outcome = Call(L"ЗаписатьДанные", {Table({{TwoGoods(), HostVariant::Int(1)}})});
  // A second column in the argument row is refused with 20028, and that code is stored as the
  // device's result too.
  EXPECT_EQ(outcome.code, 20028);
  EXPECT_EQ(Result(), 20028);
  // A text where the goods table should be is refused with 4. Neither refusal reaches Connect.
  EXPECT_EQ(WriteGoods(HostVariant::Text(L"товары")).code, 4);
  EXPECT_FALSE(Terminal().WasCalled("Connect"));
}

TEST_F(CasioTerminal, TheModelListsItsParametersInOrder) {
  CallOutcome outcome = Call(L"ПолучитьСвойства", {HostVariant::Text(L"")});
  ASSERT_FALSE(outcome.failed) << testing::PrintToString(outcome.description);
  std::vector<std::wstring> names;
  // Each row of the table left in the argument names one parameter in column 0, and the test
  // compares them in order.
  for (const auto& row : Cells(outcome.args[0])) names.push_back(TextOf(row[0]));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ИмяУстройства", L"Использовать", L"Неразделяемое",
                                              L"СпособСвязи", L"НомерПорта"}));
}

TEST_F(CasioTerminal, DevicesShareTheLibraryUntilTheLastSwitchesOff) {
  // A second device with its own switch-on, so two devices use the library at once.
  AddDevice(testsupport::kSecondDevice, L"Магазин");
  ASSERT_FALSE(Call(L"Включить", {HostVariant::Int(1)}).failed);
  // The first device off, on again and off again: the second keeps its library.
  for (int state : {0, 1, 0}) {
    // The first device goes off, on and off. Each switch-off leaves the library loaded while the
    // second device still holds it.
    const wchar_t* name = state ? L"Включить" : L"Выключить";
    ASSERT_FALSE(CallAs(testsupport::kFirstDevice, name, {HostVariant::Int(state)}).failed)
        << state;
  }
  CallOutcome outcome =
      CallAs(testsupport::kSecondDevice, L"ЗаписатьДанные", {Table({{TwoGoods()}})});
  EXPECT_FALSE(outcome.failed) << outcome.code << " "
                               << testing::PrintToString(outcome.description);
  EXPECT_EQ(Terminal().Goods().size(), 2u);
  // The first device ended off, so its upload is refused with 3 while the second device's upload
  // succeeded.
  EXPECT_EQ(CallAs(testsupport::kFirstDevice, L"ЗаписатьДанные", {Table({{TwoGoods()}})}).code, 3);
}

// The calls that set the connection mode, in order, as the log shows them.
std::vector<std::string> PortCalls(const testsupport::SimulatorState& terminal) {
  std::vector<std::string> calls;
  for (const auto& call : terminal.Calls())
    if (call.name.rfind("SetPort", 0) == 0) calls.push_back(call.name + call.rest);
  return calls;
}

TEST_F(CasioTerminal, ConnectionParametersSetTheLibrarysMode) {
  // From the switch-on in SetUp: mode 0 and port 0 for a device without connection parameters.
  EXPECT_EQ(PortCalls(Terminal()), (std::vector<std::string>{"SetPortMode(0)", "SetPortNum(0, 0)"}))
      << "infrared by default";
  // СпособСвязи 1 and НомерПорта 3 show up in the log as SetPortMode(1) and SetPortNum(1, 3).
  const std::wstring com_port =
      L"<Устройство Код=\"" + std::wstring(testsupport::kSecondDevice) +
      L"\" Наименование=\"COM\"><Параметры>"
      L"<Параметр Идентификатор=\"СпособСвязи\" Значение=\"1\"/>"
      L"<Параметр Идентификатор=\"НомерПорта\" Значение=\"3\"/></Параметры></Устройство>";
  ASSERT_FALSE(Call(L"ДобавитьУстройство", {HostVariant::Text(com_port)}).failed);
  // A fresh log, so only the second device's switch-on is compared.
  FreshTerminal();
  ASSERT_FALSE(CallAs(testsupport::kSecondDevice, L"Включить", {HostVariant::Int(1)}).failed);
  EXPECT_EQ(PortCalls(Terminal()),
            (std::vector<std::string>{"SetPortMode(1)", "SetPortNum(1, 3)"}));

  // The library is shared: the first device's exchange sets its own mode again before it
  // connects.
  FreshTerminal();
  ASSERT_FALSE(
      CallAs(testsupport::kFirstDevice, L"ЗаписатьДанные", {Table({{TwoGoods()}})}).failed);
  EXPECT_EQ(PortCalls(Terminal()),
            (std::vector<std::string>{"SetPortMode(0)", "SetPortNum(0, 0)"}));
  // Connect is the fourth call in the log, after the mode is set again for the first device, so
  // the second device's COM mode is not used for this exchange.
  EXPECT_EQ(Terminal().CallNames().at(3), "Connect");
}

TEST_F(CasioTerminal, APortNumberThatIsNoNumberFailsSwitchingOn) {
  // "COM3" is not a number, so the conversion fails at switch-on, and the message quotes the
  // value.
  const std::wstring bad_port = L"<Устройство Код=\"" + std::wstring(testsupport::kSecondDevice) +
                                L"\" Наименование=\"COM\"><Параметры>"
                                L"<Параметр Идентификатор=\"СпособСвязи\" Значение=\"1\"/>"
                                L"<Параметр Идентификатор=\"НомерПорта\" Значение=\"COM3\"/>"
                                L"</Параметры></Устройство>";
  ASSERT_FALSE(Call(L"ДобавитьУстройство", {HostVariant::Text(bad_port)}).failed);
  CallOutcome on = CallAs(testsupport::kSecondDevice, L"Включить", {HostVariant::Int(1)});
  EXPECT_TRUE(on.failed);
  EXPECT_NE(on.description.find(L"COM3"), std::wstring::npos)
      << testing::PrintToString(on.description);
  // The failed switch-on left the device off, so its upload gives 3.
  EXPECT_EQ(CallAs(testsupport::kSecondDevice, L"ЗаписатьДанные", {Table({{TwoGoods()}})}).code, 3)
      << "the device stayed off";
  // The first device still uploads, so the failed switch-on left the library loaded for it.
  EXPECT_FALSE(CallAs(testsupport::kFirstDevice, L"ЗаписатьДанные", {Table({{TwoGoods()}})}).failed)
      << "and took no share of the library with it";
}

// Under the English locale the numbers go to the terminal and the file exactly as under the
// Russian one: the module converts with its own formats, never the user's. (Texts are Latin
// here: the terminal's 8-bit texts are then in code page 1252, which has no Cyrillic.)
TEST_F(CasioTerminal, NumbersUnderTheEnglishLocale) {
  ASSERT_FALSE(WriteGoods(Table({GoodsRow(L"1", HostVariant::Double(12.5), L"Milk"),
                                 GoodsRow(L"2", HostVariant::Text(L"89,90"), L"Bread")}))
                   .failed);
  // The same strings as in the Russian-locale price test: "12.5" for the double and "89.9" for the
  // text "89,90".
  EXPECT_EQ(Terminal().Goods(),
            (std::vector<hrpsim::GoodsRecord>{{"1", "12.5", "Milk"}, {"2", "89.9", "Bread"}}));
  Terminal().AddDocument("Receipt", {{"1", "12.50", "2.5"}});
  const std::wstring file = TempFile(L"english.txt");
  CallOutcome outcome = ReadToFile(file);
  ASSERT_FALSE(outcome.failed) << outcome.code << " "
                               << testing::PrintToString(outcome.description);
  const std::string text = win::ReadWholeFile(file);
  DeleteFileW(file.c_str());
  // The quantity 2.5 is still written with a decimal comma as "2,5".
  EXPECT_NE(text.find("\r\n0)\t1\t2,5\r\n"), std::string::npos) << testing::PrintToString(text);
}

// Calls of the host that arrive through window messages while the driver pumps them.
class ReentrantCalls : public CasioTerminal {
 protected:
  // Only WM_APP runs the stored calls. Every message still goes on to the default procedure.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP && on_message) on_message();
    return DefWindowProcW(window, message, w, l);
  }
  void SetUp() override {
    CasioTerminal::SetUp();
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"CasioReentry";
    RegisterClassW(&window_class);
    // A message-only window (HWND_MESSAGE) shows nothing, yet receives messages posted to this
    // thread. These are delivered only when someone pumps the queue.
    window_ = CreateWindowW(L"CasioReentry", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            window_class.hInstance, nullptr);
    ASSERT_NE(window_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // Cleared before the window goes, so no later WM_APP can run a lambda that captures a finished
    // test's locals.
    on_message = nullptr;
    DestroyWindow(window_);
    UnregisterClassW(L"CasioReentry", GetModuleHandleW(nullptr));
    CasioTerminal::TearDown();
  }
  // The calls run when the driver first pumps messages during the next exchange.
  void DuringTheNextExchange(std::function<void()> calls) {
    on_message = std::move(calls);
    // The posted message waits in the queue until the driver pumps it during the exchange started
    // next, so the calls run inside that exchange.
    PostMessageW(window_, WM_APP, 0, 0);
  }

  // Static because the window procedure is static and cannot reach the fixture instance.
  static inline std::function<void()> on_message;
  HWND window_ = nullptr;
};

TEST_F(ReentrantCalls, AreAnsweredBusyAndLeaveTheExchangeItsDeviceAndLink) {
  Terminal().AddDocument("Приход", {{"1", "1", "1"}});
  std::vector<CallOutcome> nested;
  // A read, a switch-off, an upload and a device deletion, all issued while the outer upload holds
  // the link.
  DuringTheNextExchange([&] {
    nested.push_back(ReadDocuments(HostVariant::Int(1)));
    nested.push_back(Call(L"Выключить", {HostVariant::Int(0)}));
    nested.push_back(WriteGoods(TwoGoods()));
    // Removed from the list, the device still finishes the exchange it is in.
    nested.push_back(Call(L"УдалитьУстройство", {HostVariant::Int(1)}));
  });
  CallOutcome outer = WriteGoods(TwoGoods());
  EXPECT_FALSE(outer.failed) << outer.code << " " << testing::PrintToString(outer.description);
  // Four entries show that the message was pumped and the lambda ran during the outer exchange.
  ASSERT_EQ(nested.size(), 4u) << "the driver pumped no messages";
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The first three are answered with 17 and the busy text. Deleting the device succeeds and
    // still leaves the outer upload its device.
    EXPECT_EQ(nested[i].code, kBusy);
    EXPECT_EQ(nested[i].description, kBusyText);
  }
  EXPECT_FALSE(nested[3].failed) << testing::PrintToString(nested[3].description);
  EXPECT_EQ(Terminal().CountCalls("Connect"), 1u) << "one exchange on the link";
  EXPECT_EQ(Terminal().Goods().size(), 2u);
  // Only the outer upload reached the terminal: one Connect, its two goods, and the document the
  // refused read left in place.
  EXPECT_EQ(Terminal().DocumentNames().size(), 1u);
}

TEST_F(ReentrantCalls, AFileThatCannotBeWrittenGivesNineWithTheFailure) {
  Terminal().AddDocument("Приход", {{"1", "1", "1"}});
  const std::wstring file = TempFile(L"locked.txt");
  win::ScopedFileHandle locked;
  // Once the driver has created the file, someone else holds it without sharing.
  DuringTheNextExchange([&] {
    // Share mode 0 and OPEN_EXISTING: this succeeds only once the driver has created the file, and
    // then blocks the driver's own writes.
    locked.Reset(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  });
  CallOutcome outcome = ReadToFile(file);
  ASSERT_TRUE(locked.IsValid()) << GetLastError();
  // The failed write gives 9 with a description that names the file, and Description(9) returns
  // that same message afterwards.
  EXPECT_EQ(outcome.code, 9);
  EXPECT_NE(outcome.description.find(file), std::wstring::npos)
      << testing::PrintToString(outcome.description);
  EXPECT_EQ(Description(9), outcome.description);
  locked.Reset();
  DeleteFileW(file.c_str());
}

// A copy of the module in a folder without Hrp.dll.
class CasioWithoutLibrary : public CasioTerminal {
 protected:
  static std::wstring CopiedModule() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A folder per process id, so the copy sits apart from the library beside the test program.
    const std::wstring folder =
        std::wstring(temp) + L"casio-alone-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\termdt930.plu";
    CopyFileW(testsupport::BesideTestProgram(L"termdt930.plu").c_str(), copy.c_str(), FALSE);
    return copy;
  }
  CasioWithoutLibrary() : CasioTerminal(CopiedModule()) {}
  void SetUp() override {
    // Skips CasioTerminal::SetUp, whose switch-on would fail with 13 here. The test makes that
    // call itself.
    TermblankSession::SetUp();
    if (HasFatalFailure()) return;
    AddDevice(testsupport::kFirstDevice, L"Склад");
  }
  void TearDown() override {
    // The copy and its folder are removed only after the base teardown. The folder is the module
    // path cut at its last backslash.
    CasioTerminal::TearDown();
    DeleteFileW(module_.c_str());
    RemoveDirectoryW(module_.substr(0, module_.find_last_of(L'\\')).c_str());
  }
};

TEST_F(CasioWithoutLibrary, SwitchingOnGivesThirteenAndTheDeviceStaysOff) {
  CallOutcome on = Call(L"Включить", {HostVariant::Int(1)});
  EXPECT_EQ(on.code, 13);
  EXPECT_EQ(on.description, L"Отсутствует библиотека HRP.dll");
  EXPECT_EQ(Result(), 13);
  // The failed switch-on leaves the device off, so the upload gives 3 rather than reaching a
  // library.
  EXPECT_EQ(WriteGoods(TwoGoods()).code, 3);
}

// The demonstration's termdt930 scripts, run in turn as scripts/demo.sh runs them against one
// terminal: every call but the expected failures succeeds.
TEST(CasioDemoScripts, RunAgainstTheSimulatedTerminal) {
  // No fixture here: one simulator state serves all three scripts, so goods and documents carry
  // over from one to the next.
  testsupport::SimulatorState terminal;
  std::wstring error;
  auto lib = pluhost::PluginLibrary::Load(testsupport::BesideTestProgram(L"termdt930.plu"), error);
  ASSERT_TRUE(lib) << testing::PrintToString(error);
  // The documents script writes its file into the current folder: the terminal's own here.
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  // The documents script writes a relative file, so the test moves to the terminal's folder and
  // restores the previous folder at the end.
  SetCurrentDirectoryW(terminal.Folder().c_str());
  auto run = [&](const wchar_t* name, std::vector<std::wstring>& lines) {
    const std::wstring path =
        pluhost::WindowsPath(L"" PLU_SOURCE_DIR "/scripts/demo/" + std::wstring(name));
    std::string bytes;
    EXPECT_TRUE(pluhost::ReadFileBytes(path, bytes)) << testing::PrintToString(path);
    std::vector<pluhost::ScriptStep> steps;
    std::vector<std::wstring> errors;
    EXPECT_TRUE(pluhost::ParseScript(pluhost::FromUtf8(bytes), steps, errors));
    // Each script gets a new session on the one loaded library. The return value is compared as a
    // count: 0 for the goods script, 1 for the other two.
    pluhost::Session session(*lib);
    return pluhost::RunScript(session, steps, pluhost::FolderOf(path),
                              [&](std::wstring_view l) { lines.emplace_back(l); });
  };
  std::vector<std::wstring> lines;
  EXPECT_EQ(run(L"termdt930_goods.txt", lines), 0);
  EXPECT_EQ(terminal.Goods().size(), 3u);
  terminal.AddDocument("Приход 1", {{"4600000000017", "12.50", "2"}});
  terminal.AddDocument("Приход 2", {{"4600000000031", "89.90", "0.5"}});
  // The documents script clears what it reads, so its second read finds nothing and is that
  // script's one expected failure.
  EXPECT_EQ(run(L"termdt930_documents.txt", lines), 1) << "the second read finds nothing";
  EXPECT_TRUE(win::IsExistingFile(terminal.Folder() + L"\\documents.txt"));
  EXPECT_TRUE(terminal.DocumentNames().empty());
  terminal.SetFault("wait_connect", "never");
  EXPECT_EQ(run(L"termdt930_no_link.txt", lines), 1);
  // The failure line the no-link script prints, with code 12 and its text, in the form RunScript
  // writes it.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      L"  failed: code 12: Связь НЕ была установлена. Превышено время ожидания"),
            lines.end());
  SetCurrentDirectoryW(previous);
}

}  // namespace
