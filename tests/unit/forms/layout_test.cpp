// The layout rules checked on the tables alone, without a window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/errors/exceptions.h"
#include "framework/forms/image_list.h"
#include "framework/forms/layout.h"
#include "support/probe_form.h"

namespace {

using forms::AnchoredRect;
using forms::ClientRect;
using forms::ControlKind;
using forms::ControlSpec;

// Formats a rectangle as "left,top right,bottom", so a mismatch prints readably in either order of
// arguments.
std::wstring Show(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) +
         L"," + std::to_wstring(r.bottom);
}

TEST(FormLayout, ProbeTableIsWellFormed) {
  // Ids seen so far: checking the parent against this set also proves the parent is listed before
  // its child.
  std::set<int> ids;
  for (const ControlSpec& c : probe::kProbeLayout) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id";
    // A parent of 0 marks a control placed directly on the form.
    if (c.parent) {
      EXPECT_TRUE(ids.count(c.parent)) << "parent not listed before its child";
    }
    // Everything lies in the client area (the bevel's last pixel column may pass it by one,
    // as the designer's table has it).
    const RECT r = ClientRect(probe::kProbeLayout, c);
    EXPECT_GE(r.left, 0) << Show(r);
    EXPECT_GE(r.top, 0) << Show(r);
    // The +1 is the bevel's allowance named above; bottoms get none.
    EXPECT_LE(r.right, probe::kProbeClient.cx + 1) << Show(r);
    EXPECT_LE(r.bottom, probe::kProbeClient.cy) << Show(r);
    if (c.kind == ControlKind::kComboBox) {
      // A combo box needs an item height, since StyleOf makes it owner-drawn with that height.
      EXPECT_GT(c.item_height, 0);
    }
  }
}

TEST(FormLayout, PositionsAddUpThroughParents) {
  constexpr ControlSpec layout[] = {
      {.id = 1, .kind = ControlKind::kPanel, .x = 10, .y = 20, .width = 200, .height = 100},
      {.id = 2,
       .kind = ControlKind::kGroupBox,
       .x = 5,
       .y = 6,
       .width = 150,
       .height = 80,
       .parent = 1},
      {.id = 3, .kind = ControlKind::kEdit, .x = 7, .y = 8, .width = 50, .height = 21, .parent = 2},
  };
  // Offsets add through the chain: x = 10 + 5 + 7 = 22 and y = 20 + 6 + 8 = 34, then right = 22 +
  // 50 = 72 and bottom = 34 + 21 = 55.
  EXPECT_EQ(Show(ClientRect(layout, layout[2])), Show({22, 34, 72, 55}));
  EXPECT_EQ(Show(ClientRect(probe::kProbeLayout, probe::kProbeLayout[3])),
            Show({34, 90, 295, 112}));

  // A parent listed after its child, or not at all, is a broken table.
  constexpr ControlSpec backwards[] = {
      {.id = 1, .kind = ControlKind::kEdit, .width = 5, .height = 5, .parent = 2},
      {.id = 2, .kind = ControlKind::kPanel, .width = 50, .height = 50},
  };
  // ClientRect throws ECodedException for the child whose parent comes after it.
  EXPECT_THROW(ClientRect(backwards, backwards[0]), errors::ECodedException);
  // Parent 9 does not exist in the table.
  constexpr ControlSpec orphan[] = {{.id = 1, .kind = ControlKind::kEdit, .parent = 9}};
  EXPECT_THROW(ClientRect(orphan, orphan[0]), errors::ECodedException);
}

TEST(FormLayout, RadioRunsFormOneGroup) {
  using forms::StyleOf;
  const ControlSpec radio = {.kind = ControlKind::kRadioButton};
  const ControlSpec edit = {.kind = ControlKind::kEdit};
  // The flag says whether the control listed before was a radio button: only the first radio of a
  // run starts a group, and the control after the run starts one again.
  EXPECT_TRUE(StyleOf(radio, false) & WS_GROUP);  // first of a run
  EXPECT_FALSE(StyleOf(radio, true) & WS_GROUP);  // the rest of the run
  EXPECT_TRUE(StyleOf(edit, true) & WS_GROUP);    // the control after a run
  const ControlSpec owner_drawn = {.kind = ControlKind::kComboBox, .item_height = 16};
  const ControlSpec plain = {.kind = ControlKind::kComboBox};
  // A nonzero item height makes the combo box an owner-drawn fixed drop-down list.
  EXPECT_EQ(StyleOf(owner_drawn, false) & (CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST),
            DWORD(CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST));
  EXPECT_FALSE(StyleOf(plain, false) & CBS_OWNERDRAWFIXED);
}

TEST(FormLayout, AnchorsFollowTheirEdges) {
  using namespace forms;
  const RECT r = {159, 165, 239, 190};
  const SIZE before = {328, 198};
  // The client shrinks by 10 across and 66 down.
  const SIZE after = {328 - 10, 198 - 66};
  struct Case {
    uint8_t anchors;
    RECT expected;
  } cases[] = {
      {kAnchorsDefault, r},
      {kAnchorRight | kAnchorBottom, {149, 99, 229, 124}},
      {kAnchorLeft | kAnchorTop | kAnchorRight, {159, 165, 229, 190}},
      {kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom, {159, 165, 229, 124}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchors);
    EXPECT_EQ(Show(AnchoredRect(r, c.anchors, before, after)), Show(c.expected));
  }
}

TEST(FormSettings, LoadAndStoreByTable) {
  using probe::ProbeSettings;
  struct Case {
    probe::ProbeValues values;
    ProbeSettings expected;
  } cases[] = {
      {{}, {0, 0, L"", false}},
      {{{L"СпособСвязи", L"1"}, {L"НомерПорта", L"3"}, {L"Имя", L"Склад 1"}, {L"Журнал", L"1"}},
       {1, 3, L"Склад 1", true}},
      // Any method but 0 is the port; a malformed number reads as 0.
      {{{L"СпособСвязи", L"7"}, {L"НомерПорта", L"3x"}}, {1, 0, L"", false}},
  };
  for (const Case& c : cases) {
    const ProbeSettings got = probe::LoadProbeSettings(c.values);
    EXPECT_EQ(got.method, c.expected.method);
    EXPECT_EQ(got.port, c.expected.port);
    EXPECT_EQ(got.name, c.expected.name);
    EXPECT_EQ(got.keep_log, c.expected.keep_log);
    probe::ProbeValues stored;
    // Storing what was loaded and loading it again must give the same settings, so the two
    // functions stay inverse.
    probe::StoreProbeSettings(got, stored);
    const ProbeSettings again = probe::LoadProbeSettings(stored);
    EXPECT_EQ(again.method, got.method);
    EXPECT_EQ(again.port, got.port);
    EXPECT_EQ(again.name, got.name);
    EXPECT_EQ(again.keep_log, got.keep_log);
  }
}

}  // namespace

namespace {

TEST(FormImageList, PicturesOfTheListSizeOnly) {
  // Images of 16 by 16 pixels; each picture added must have exactly that many rows and columns.
  forms::ImageList images(16, 16);
  // The first picture added gets index 0.
  EXPECT_EQ(images.AddPattern(probe::kPortPicture, probe::kPortPalette), 0);
  EXPECT_EQ(images.Count(), 1);
  // A row too short, or a row missing, is refused instead of read past its end.
  std::string_view short_rows[16];
  std::copy(std::begin(probe::kPortPicture), std::end(probe::kPortPicture), short_rows);
  // Row 5 cut down to four characters.
  short_rows[5] = "....";
  EXPECT_THROW(images.AddPattern(short_rows, probe::kPortPalette), errors::ECodedException);
  // first(15) leaves one row short of the sixteen needed.
  EXPECT_THROW(images.AddPattern(std::span(probe::kPortPicture).first(15), probe::kPortPalette),
               errors::ECodedException);
  // Both refused pictures left the list at its single image.
  EXPECT_EQ(images.Count(), 1);
}

}  // namespace
