// A placeholder figure that shows the runner's line: an empty loop against itself.
#include "figure.h"

namespace {

volatile int sink = 0;

const bool registered = bench::Register({"runner self-check", "ns", [] {
                                           return bench::PerCall([] { sink = sink + 1; }) * 1e9;
                                         },
                                         [] {
                                           return bench::PerCall([] { sink = sink + 1; }) * 1e9;
                                         },
                                         3});

}  // namespace
