// A benchmark figure: a piece of our work and its floor, the cheapest way this machine does the
// same work, measured alternately in one run so both see the same machine.
#pragma once

#include <functional>
#include <string>

namespace bench {

// Runs the work once and returns what one run measured, in the figure's unit (time per call,
// per cell, per document ...). Setup that is not part of the work happens outside the timing.
using Work = std::function<double()>;

struct Figure {
  std::string name;
  std::string unit;  // shown after each value: "us", "ns a cell", "ms"
  Work ours;
  Work floor;
  int runs = 7;
};

// Figures register themselves from their own file at static initialisation:
//   const bool registered = bench::Register({...});
bool Register(Figure figure);

// A line that is no ratio (memory figures): printed by the report itself.
bool RegisterReport(std::string name, std::function<void()> report);

// Seconds on the performance counter.
double Now();

// Seconds per call of `work`, repeated until at least `min_seconds` have passed.
double PerCall(const std::function<void()>& work, double min_seconds = 0.2);

}  // namespace bench
