// The cost of a 100,000-record goods upload through Hrp.dll (OpenGoods, the records, CloseGoods)
// against its floor: building the same records in memory.
//   scripts/wine-run.sh build/bin/bench_hrp_upload.exe [records]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/termdt930/terminal_library.h"
#include "simulator/state/terminal_store.h"

namespace {

struct Record {
  std::string code, price, name;
};

// Counter ticks to seconds; the frequency is asked for again on each call.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

// The records as the driver makes them: a code, a price text and a name with Cyrillic letters
// (code page 1251).
std::vector<Record> MakeRecords(int count) {
  std::vector<Record> records;
  records.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Codes count up from 4600000000000, and the price repeats every 1,000 records: i = 7 and i =
    // 1007 both give "7.5".
    records.push_back({std::to_string(4600000000000LL + i), std::to_string(i % 1000) + ".5",
                       "\xD2\xEE\xE2\xE0\xF0 " + std::to_string(i)});
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  // A count that atoi cannot read becomes 0, and the per-record figure then divides by 1 instead
  // of 0.
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // A folder of this process's own, named in the environment before the library loads, so runs
  // side by side keep apart.
  const std::wstring folder =
      std::wstring(temp) + L"hrp-bench-" + std::to_wstring(GetCurrentProcessId());
  SetEnvironmentVariableW(hrpsim::kStateVariable, folder.c_str());
  hrpsim::TerminalStore(folder).Reset();

  // The floor times only the building of the records, before the library is even loaded.
  LARGE_INTEGER start = Now();
  std::vector<Record> records = MakeRecords(count);
  const double floor = Seconds(start, Now());

  if (!termdt930::LoadTerminalLibrary()) {
    std::fprintf(stderr, "Hrp.dll did not load\n");
    return 1;
  }
  const termdt930::TerminalLibrary& hrp = termdt930::BoundTerminalLibrary();
  if (!hrp.Connect() || !hrp.WaitConnect(1000)) {
    std::fprintf(stderr, "no link\n");
    return 1;
  }
  // Because of `ok &&`, no further record is sent after the first call that fails; the run still
  // ends and prints FAILED.
  start = Now();
  bool ok = hrp.DT900_OpenGoods() != 0;
  for (const Record& r : records)
    ok = ok && hrp.DT900_NewGoodsRecord(r.code.c_str(), r.price.c_str(), r.name.c_str()) != 0;
  // Read before CloseGoods, so `commit` is the share of `upload` spent closing.
  const LARGE_INTEGER close = Now();
  ok = ok && hrp.DT900_CloseGoods() != 0;
  const double upload = Seconds(start, Now());
  const double commit = Seconds(close, Now());
  hrp.Disconnect();
  termdt930::UnloadTerminalLibrary();
  hrpsim::TerminalStore(folder).Reset();
  // RemoveDirectoryW removes only empty folders, so "documents" goes before its parent.
  RemoveDirectoryW((folder + L"\\documents").c_str());
  RemoveDirectoryW(folder.c_str());

  std::printf("records:          %d\n", count);
  std::printf("build in memory:  %.3f s\n", floor);
  std::printf("upload:           %.3f s (%.2f us per record)%s\n", upload,
              upload * 1e6 / (count > 0 ? count : 1), ok ? "" : "  FAILED");
  std::printf("  of it CloseGoods: %.3f s\n", commit);
  // A floor of 0 prints a ratio of 0 instead of dividing.
  std::printf("upload / floor:   %.1f\n", floor > 0 ? upload / floor : 0.0);
  return ok ? 0 : 1;
}
