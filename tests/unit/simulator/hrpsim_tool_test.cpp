// hrpsim, run as a user runs it: preparing documents and faults, listing the state and the log,
// and refusing bad input with a clear message and a non-zero status.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "tests/support/terminal_simulator.h"
#include "tests/support/test_paths.h"

namespace {

// One run of the tool: its exit status and the bytes it wrote to its output and error streams,
// each read back whole from a file.
struct ToolRun {
  DWORD status = 0;
  std::string out;  // UTF-8
  std::string err;
};

// Runs hrpsim.exe with the arguments; its output goes to files in the state folder.
ToolRun RunTool(const testsupport::SimulatorState& state, const std::wstring& arguments) {
  // The handles must be inheritable, and CreateProcessW below must be asked to inherit handles,
  // for the child to write through them.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Output goes to files rather than pipes, so the child never blocks on a full pipe while the
  // test waits. CREATE_ALWAYS empties both files on every run.
  const std::wstring out_file = state.Folder() + L"\\tool.out";
  const std::wstring err_file = state.Folder() + L"\\tool.err";
  ToolRun run;
  {
    win::ScopedFileHandle out(CreateFileW(out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherit, CREATE_ALWAYS, 0, nullptr));
    win::ScopedFileHandle err(CreateFileW(err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherit, CREATE_ALWAYS, 0, nullptr));
    // STARTF_USESTDHANDLES makes the child take its output and error streams from these fields.
    // Input is left null.
    STARTUPINFOW startup{sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    // The program path is quoted so that spaces in it do not split the command. The arguments are
    // appended verbatim, so each test quotes its own paths and names.
    std::wstring command =
        L"\"" + testsupport::BesideTestProgram(L"hrpsim.exe") + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    // command.data() is passed as a writable buffer because CreateProcessW may modify the command
    // line it is given.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      // After a failed start the run keeps status 0 and empty texts. ADD_FAILURE marks the test
      // failed without stopping it.
      ADD_FAILURE() << "hrpsim.exe did not start: " << GetLastError();
      return run;
    }
    win::ScopedHandle process_handle(process.hProcess);
    win::ScopedHandle thread_handle(process.hThread);
    // Waits at most 30 s. If the tool is still running, GetExitCodeProcess reports STILL_ACTIVE
    // (259), which fails any status check.
    WaitForSingleObject(process.hProcess, 30000);
    // Leaving this block closes the parent's handles to both files and to the process before the
    // files are read.
    GetExitCodeProcess(process.hProcess, &run.status);
  }
  run.out = win::ReadWholeFile(out_file);
  run.err = win::ReadWholeFile(err_file);
  return run;
}

// Writes the bytes unchanged into the state folder and returns the full path, ready to be passed
// to the tool.
std::wstring PutFile(const testsupport::SimulatorState& state, const std::wstring& name,
                     const std::string& text) {
  const std::wstring path = state.Folder() + L"\\" + name;
  win::WriteWholeFile(path, text.data(), text.size());
  return path;
}

// The expected part is converted to UTF-8 because the tool's streams are captured as UTF-8 bytes.
bool Contains(const std::string& text, const std::wstring& part) {
  return text.find(win::WideToUtf8(part)) != std::string::npos;
}

TEST(Hrpsim, PreparesAndListsDocuments) {
  testsupport::SimulatorState state;
  // The CSV has a blank line and a quoted field that holds a comma. The expected count of 2 shows
  // that the blank line is skipped and that "46,1" stays one field.
  const std::wstring csv = PutFile(state, L"in.csv", "4600000000017,12.50,2\n\n\"46,1\",1,0.5\n");
  ToolRun add = RunTool(state, L"add-document \"Приход 1\" \"" + csv + L"\"");
  EXPECT_EQ(add.status, 0u) << add.err;
  EXPECT_TRUE(Contains(add.out, L"Документ добавлен: \"Приход 1\", 2 зап.")) << add.out;
  // ASSERT, so the listing below is not compared when no document was stored.
  ASSERT_EQ(state.DocumentNames(), std::vector<std::string>{win::WideToUtf8(L"Приход 1")});

  ToolRun list = RunTool(state, L"documents");
  EXPECT_EQ(list.status, 0u) << list.err;
  // The listing has a count line, then a header for each document, then one indented line per
  // record: its index and its fields, separated by tabs.
  EXPECT_EQ(list.out, win::WideToUtf8(L"Документов: 1\n"
                                      L"Документ \"Приход 1\": 2 зап.\n"
                                      L"  0\t4600000000017\t12.50\t2\n"
                                      L"  1\t46,1\t1\t0.5\n"));

  // Goods are written straight into the store, and the tool only lists them.
  state.Store().WriteGoods({{"1", "9.5", win::WideToUtf8(L"Хлеб")}});
  ToolRun goods = RunTool(state, L"goods");
  EXPECT_EQ(goods.out, win::WideToUtf8(L"Справочник товаров: 1 зап.\n  1\t1\t9.5\tХлеб\n"));

  // A single reset empties both the documents and the goods.
  EXPECT_EQ(RunTool(state, L"reset").status, 0u);
  EXPECT_TRUE(state.DocumentNames().empty());
  EXPECT_TRUE(state.Goods().empty());
}

TEST(Hrpsim, SetsShowsAndClearsFaults) {
  testsupport::SimulatorState state;
  EXPECT_EQ(RunTool(state, L"set-fault wait_connect never").status, 0u);
  EXPECT_EQ(RunTool(state, L"set-fault fail.OpenOrder \"Приход 1\"").status, 0u);
  EXPECT_EQ(RunTool(state, L"set-fault wait_connect 3").status, 0u) << "replaces the value";
  // The replaced setting keeps its first place in the listing, ahead of the one added after it.
  EXPECT_EQ(RunTool(state, L"faults").out,
            win::WideToUtf8(L"wait_connect = 3\nfail.OpenOrder = Приход 1\n"));
  EXPECT_EQ(RunTool(state, L"clear-faults wait_connect").status, 0u);
  EXPECT_EQ(RunTool(state, L"faults").out, win::WideToUtf8(L"fail.OpenOrder = Приход 1\n"));
  EXPECT_EQ(RunTool(state, L"clear-faults").status, 0u);
  // With no faults the tool prints a fixed message rather than nothing.
  EXPECT_EQ(RunTool(state, L"faults").out, win::WideToUtf8(L"Сбоев нет\n"));
}

TEST(Hrpsim, ShowsAndClearsTheLog) {
  testsupport::SimulatorState state;
  // The log line ends in CRLF, and the check below expects those bytes back unchanged.
  const std::string lines = "2026-01-15 10:42:07.031 Connect() = 1\r\n";
  win::WriteWholeFile(state.Store().LogFile(), lines.data(), lines.size());
  EXPECT_EQ(RunTool(state, L"log").out, lines);
  EXPECT_EQ(RunTool(state, L"clear-log").status, 0u);
  EXPECT_TRUE(state.LogLines().empty());
}

TEST(Hrpsim, RefusesBadInputWithAClearMessage) {
  testsupport::SimulatorState state;
  const std::wstring short_line = PutFile(state, L"short.csv", "1,2,3\n4,5\n");
  const std::wstring open_quote = PutFile(state, L"quote.csv", "1,2,3\n\n\"4,5,6\n");
  // Each case gives the arguments, the expected exit status and a piece of the error text. Bad
  // values end with 1, while a wrong number of arguments or no command at all ends with 2.
  struct Case {
    std::wstring arguments;
    DWORD status;
    std::wstring message;
  } cases[] = {
      {L"add-document d \"" + state.Folder() + L"\\absent.csv\"", 1, L"не найден"},
      {L"add-document d \"" + short_line + L"\"", 1, L"строка 2: полей 2, а нужно 3"},
      {L"add-document d \"" + open_quote + L"\"", 1, L"строка 3: кавычка не закрыта"},
      {L"add-document \"\" \"" + short_line + L"\"", 1, L"нет имени"},
      {L"set-fault fail.Everything 1", 1, L"Неизвестная настройка \"fail.Everything\""},
      {L"set-fault wait_connect 0", 1, L"не меньше 1"},
      {L"set-fault delay_ms slow", 1, L"\"delay_ms\": значение \"slow\""},
      {L"remove-document absent", 1, L"Документа \"absent\" нет"},
      {L"clear-faults absent", 1, L"Настройки \"absent\" нет"},
      {L"goods extra", 2, L"Использование"},
      {L"", 2, L"Использование"},
  };
  // All cases share one state folder, so each refused call must leave it as it found it.
  for (const Case& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.arguments));
    ToolRun run = RunTool(state, c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
  }
  // After every refusal no document exists and the settings text is empty: the refused set-fault
  // calls stored nothing.
  EXPECT_TRUE(state.DocumentNames().empty());
  EXPECT_EQ(state.Store().ReadSettingsText(), "");
}

}  // namespace
