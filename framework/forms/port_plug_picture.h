// A serial port's plug seen from the front, 16 × 16, for the dialogs that list ports: a dark
// shell ('#'), a face ('s'), two rows of pins ('o') and the screw posts; transparent elsewhere.
// Each dialog gives the three keys its own colours.
#pragma once

#include <string_view>

namespace forms {

inline constexpr std::string_view kPortPlugPattern[] = {
    "................", "................", "................", "................",
    "##############..", "#ssssssssssss#..", "#s.o.o.o.o.os#..", ".#ssssssssss#...",
    ".#s.o.o.o.os#...", "..#ssssssss#....", "..##########....", "................",
    "................", "................", "................", "................",
};

}  // namespace forms
