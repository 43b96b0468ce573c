// The port marks drawn as text, one character a pixel.
#include "port_pictures.h"

#include <string_view>

#include "framework/forms/port_plug_picture.h"

namespace termblank {
namespace {

// Each pattern is 16 rows of 16 characters, one character per pixel. The letters take their
// colours from kPalette.
constexpr std::string_view kFree[] = {
    "................", "................", "...........gg...", "..........ggg...",
    ".........ggg....", "........ggg.....", ".gg....ggg......", ".ggg..ggg.......",
    "..ggg.ggg.......", "...ggggg........", "....ggg.........", ".....g..........",
    "................", "................", "................", "................",
};
// Two strokes of 'r' from the top corners cross at rows 6 to 8 to form the cross.
constexpr std::string_view kUnavailable[] = {
    "................", "................", "..rr.......rr...", "..rrr.....rrr...",
    "...rrr...rrr....", "....rrr.rrr.....", ".....rrrrr......", "......rrr.......",
    ".....rrrrr......", "....rrr.rrr.....", "...rrr...rrr....", "..rrr.....rrr...",
    "..rr.......rr...", "................", "................", "................",
};
// A ring of 's' with one stroke from upper right to lower left forms the barred circle.
constexpr std::string_view kNotAllowed[] = {
    "................", ".....ssssss.....", "...ss......ss...", "..s.........ss..",
    "..s........s.s..", ".s........s...s.", ".s.......s....s.", ".s......s.....s.",
    ".s.....s......s.", ".s....s.......s.", ".s...s........s.", "..s.s........s..",
    "..ss.........s..", "...ss......ss...", ".....ssssss.....", "................",
};
// The same palette is passed with every pattern, the plug pattern included.
constexpr forms::PaletteEntry kPalette[] = {{'#', RGB(48, 48, 64)},
                                            {'s', RGB(128, 128, 128)},
                                            {'o', RGB(184, 134, 11)},
                                            {'g', RGB(0, 150, 0)},
                                            {'r', RGB(200, 0, 0)}};

}  // namespace

void AddPortMarkPictures(forms::ImageList& images) {
  // Added in mark order: the index a picture gets is the mark it stands for.
  images.AddPattern(forms::kPortPlugPattern, kPalette);
  // The plug took index 0 (not checked), so the tick gets 1, kMarkFree.
  images.AddPattern(kFree, kPalette);
  // The cross gets index 2, kMarkUnavailable.
  images.AddPattern(kUnavailable, kPalette);
  // The barred circle gets index 3, kMarkNotAllowed.
  images.AddPattern(kNotAllowed, kPalette);
}

}  // namespace termblank
