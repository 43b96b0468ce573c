// The runner: every registered figure (or those whose name contains the filter), ours and the
// floor alternating, then one line with the medians and the spread of the ratio.
#include "figure.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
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

// bench_plu [filter]: the figures whose name contains the filter, or all of them.
int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "";
  for (const bench::Figure& figure : bench::Figures()) {
    if (figure.name.find(filter) != std::string::npos) bench::RunFigure(figure);
  }
  for (const bench::Report& report : bench::Reports()) {
    if (report.name.find(filter) != std::string::npos) report.run();
  }
  return 0;
}
