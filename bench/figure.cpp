// The runner: every registered figure (or those whose name contains the filter), ours and the
// floor alternating, then one line with the medians and the spread of the ratio.
#include "figure.h"

#include <windows.h>

#include <ole2.h>

#include <algorithm>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bench {
namespace {

struct Report {
  std::string name;
  std::function<void()> run;
};

std::vector<Figure>& Figures() {
  static std::vector<Figure> figures;
  return figures;
}

std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RunFigure(const Figure& figure) {
  std::vector<double> ours, floor, ratio;
  for (int i = 0; i < figure.runs; ++i) {
    ours.push_back(figure.ours());
    floor.push_back(figure.floor());
    ratio.push_back(floor.back() > 0 ? ours.back() / floor.back() : 0);
  }
  const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
  std::printf("%s: ours %.4g %s, floor %.4g %s, ratio %.3g (%.3g..%.3g over %d runs)\n",
              figure.name.c_str(), Median(ours), figure.unit.c_str(), Median(floor),
              figure.unit.c_str(), Median(ratio), *low, *high, figure.runs);
  std::fflush(stdout);
}

}  // namespace

bool Register(Figure figure) {
  Figures().push_back(std::move(figure));
  return true;
}

bool RegisterReport(std::string name, std::function<void()> report) {
  Reports().push_back({std::move(name), std::move(report)});
  return true;
}

double Now() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double PerCall(const std::function<void()>& work, double min_seconds) {
  long calls = 0;
  const double start = Now();
  double elapsed = 0;
  do {
    work();
    ++calls;
    elapsed = Now() - start;
  } while (elapsed < min_seconds);
  return elapsed / static_cast<double>(calls);
}

}  // namespace bench

namespace {

// Runs this program again for one figure or report, so that each is measured in a fresh
// process: modules another figure loaded, its heap and its caches do not reach the next one.
void RunInChild(const char* kind, size_t index) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " +
                         std::wstring(kind, kind + std::strlen(kind)) + L" " +
                         std::to_wstring(index);
  std::fflush(stdout);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE h : {startup.hStdOutput, startup.hStdError}) {
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("could not start the figure's process (error %lu)\n", GetLastError());
    return;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

// bench_plu [filter]: the figures (then the reports) whose name contains the filter, or all of
// them, each in a process of its own. "--figure N" and "--report N" run one in this process.
int main(int argc, char** argv) {
  const auto& figures = bench::Figures();
  const auto& reports = bench::Reports();
  const bool one_figure = argc > 2 && std::strcmp(argv[1], "--figure") == 0;
  const bool one_report = argc > 2 && std::strcmp(argv[1], "--report") == 0;
  if (one_figure || one_report) {
    // The work runs as the host runs it: on a main thread with OLE initialised.
    OleInitialize(nullptr);
    const size_t index = std::strtoul(argv[2], nullptr, 10);
    try {
      if (one_figure && index < figures.size()) bench::RunFigure(figures[index]);
      if (one_report && index < reports.size()) reports[index].run();
    } catch (const std::exception& e) {
      const std::string& name = one_figure ? figures[index].name : reports[index].name;
      std::printf("%s: failed: %s\n", name.c_str(), e.what());
    }
    std::fflush(stdout);
    OleUninitialize();
    return 0;
  }
  const std::string filter = argc > 1 ? argv[1] : "";
  for (size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].name.find(filter) != std::string::npos) RunInChild("--figure", i);
  }
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].name.find(filter) != std::string::npos) RunInChild("--report", i);
  }
  return 0;
}
