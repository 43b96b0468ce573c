// The dialog layer used as a person would: a probe form shown modally on the test's thread
// and driven from a second one (find by caption, read, click, answer message boxes, close).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "framework/config/documents.h"
#include "framework/errors/exceptions.h"
#include "support/form_driver.h"
#include "support/probe_form.h"

namespace {

using probe::IdOf;
using probe::kProbeCaption;
using probe::kProbeLayout;
using probe::Probe;
using probe::ProbeForm;
using probe::ProbeOptions;
using probe::ProbeSettings;
using testsupport::DriveForm;
using testsupport::TextOf;

std::wstring Show(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) +
         L"," + std::to_wstring(r.bottom);
}

// Two entries with port numbers 1 and 3, so settings asking for port 3 must select the second.
ProbeOptions TwoPorts() {
  ProbeOptions options;
  options.ports = {{L"Последовательный порт (COM1)", 1}, {L"Bluetooth (COM3)", 3}};
  return options;
}

HWND Item(HWND form, Probe id) { return GetDlgItem(form, IdOf(id)); }

bool Checked(HWND form, Probe id) {
  return SendMessageW(Item(form, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

struct TooltipSearch {
  HWND form;
  HWND found;
};
// Enumeration callback: records a tooltip window owned by the form and returns FALSE to stop the
// enumeration once one is found.
BOOL CALLBACK FindTooltips(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TooltipSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == TOOLTIPS_CLASSW && GetWindow(window, GW_OWNER) == search->form)
    search->found = window;
  return search->found == nullptr;
}

// The tooltip window the form owns, among its thread's windows.
HWND TooltipsOf(HWND form) {
  TooltipSearch search = {form, nullptr};
  // Tooltip windows are top-level windows owned by the form, so they are found among its thread's
  // windows rather than among its children.
  EnumThreadWindows(GetWindowThreadProcessId(form, nullptr), &FindTooltips,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Filled on the driving thread while the form is up and checked after DriveForm returns.
struct LayoutSeen {
  SIZE client = {};
  SIZE frame = {};
  std::map<int, std::wstring> rects;
  std::map<int, std::wstring> texts;
  int combo_height = 0;
  LRESULT item_height = 0;
  LRESULT entries = 0;
  std::wstring selected;
  bool port_checked = false;
  bool infrared_checked = false;
  bool combo_enabled_before = false;
  // Starts true, so a read that never happens fails the check that the combo box was disabled.
  bool combo_enabled_after_infrared = true;
  HWND focused = nullptr;
  HWND ok = nullptr;
  LRESULT tools = 0;
  HWND form = nullptr;
};

TEST(ProbeForm, ShowsTheTableAndStoresTheControlsOnOk) {
  // Method 1 with port 3, name "Склад 1" and no log, all of which the driver then changes.
  ProbeSettings settings = {1, 3, L"Склад 1", false};
  ProbeForm form(settings, TwoPorts());
  int result = 0;
  LayoutSeen seen;
  DriveForm(
      kProbeCaption, [&] { result = form.ShowModal(); },
      [&](HWND w) {
        // A null window means the form was never found; the size check below then fails.
        if (!w) return;
        seen.form = w;
        seen.client = testsupport::ClientSizeOf(w);
        RECT frame;
        GetWindowRect(w, &frame);
        seen.frame = {frame.right - frame.left, frame.bottom - frame.top};
        for (const forms::ControlSpec& c : kProbeLayout) {
          HWND control = GetDlgItem(w, c.id);
          // Each control's rectangle in its parent's coordinates, the same frame ClientRect works
          // in.
          const RECT r = testsupport::RectInParent(control);
          seen.rects[c.id] = Show(r);
          seen.texts[c.id] = TextOf(control);
          if (c.kind == forms::ControlKind::kComboBox) seen.combo_height = r.bottom - r.top;
        }
        HWND ports = Item(w, Probe::kPorts);
        seen.item_height = SendMessageW(ports, CB_GETITEMHEIGHT, 0, 0);
        seen.entries = SendMessageW(ports, CB_GETCOUNT, 0, 0);
        seen.selected = TextOf(ports);
        seen.port_checked = Checked(w, Probe::kPort);
        seen.infrared_checked = Checked(w, Probe::kInfrared);
        seen.combo_enabled_before = IsWindowEnabled(ports);
        // cbSize must be filled in before GetGUIThreadInfo is called.
        GUITHREADINFO info = {sizeof(info)};
        GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
        seen.focused = info.hwndFocus;
        seen.ok = Item(w, Probe::kOk);
        seen.tools = SendMessageW(TooltipsOf(w), TTM_GETTOOLCOUNT, 0, 0);

        // Choosing infrared must disable the ports combo box.
        SendMessageW(Item(w, Probe::kInfrared), BM_CLICK, 0, 0);
        seen.combo_enabled_after_infrared = IsWindowEnabled(ports);
        SendMessageW(Item(w, Probe::kName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Склад 2"));
        SendMessageW(Item(w, Probe::kKeepLog), BM_CLICK, 0, 0);
        // OK stores the controls into the settings and closes the form.
        SendMessageW(Item(w, Probe::kOk), BM_CLICK, 0, 0);
      });

  ASSERT_EQ(seen.client.cx, 328) << "form never shown?";
  EXPECT_EQ(seen.client.cy, 262);
  // The expected outer size is the 328 by 262 client grown by the frame that these styles add.
  RECT expected_frame = {0, 0, 328, 262};
  AdjustWindowRectEx(&expected_frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE,
                     WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  EXPECT_EQ(seen.frame.cx, expected_frame.right - expected_frame.left);
  EXPECT_EQ(seen.frame.cy, expected_frame.bottom - expected_frame.top);
  for (const forms::ControlSpec& c : kProbeLayout) {
    SCOPED_TRACE(c.id);
    RECT r = forms::ClientRect(kProbeLayout, c);
    // A closed combo box sizes itself from its item height: 16 + 1 for the selection field,
    // plus its frame; the requested 22 becomes 21 (as the checked platform notes show).
    if (c.kind == forms::ControlKind::kComboBox) r.bottom = r.top + 21;
    EXPECT_EQ(seen.rects[c.id], Show(r));
    // Combo box and edit texts come from the settings and options, not from the table.
    if (c.kind != forms::ControlKind::kComboBox && c.kind != forms::ControlKind::kEdit) {
      EXPECT_EQ(seen.texts[c.id], c.text);
    }
  }
  EXPECT_EQ(seen.item_height, 16);
  EXPECT_EQ(seen.entries, 2);
  // Port 3 from the settings selects the second entry.
  EXPECT_EQ(seen.selected, L"Bluetooth (COM3)");
  EXPECT_TRUE(seen.port_checked);
  EXPECT_FALSE(seen.infrared_checked);
  EXPECT_TRUE(seen.combo_enabled_before);
  EXPECT_FALSE(seen.combo_enabled_after_infrared);
  // The OK button has the focus when the form first shows.
  EXPECT_EQ(seen.focused, seen.ok);
  EXPECT_EQ(seen.tools, 7);  // one per hint of the table

  EXPECT_EQ(result, forms::kModalOk);
  // Infrared was chosen, so method 0; the port is still stored as 3 even though the combo box was
  // disabled.
  EXPECT_EQ(settings.method, 0);
  EXPECT_EQ(settings.port, 3);
  EXPECT_EQ(settings.name, L"Склад 2");
  EXPECT_TRUE(settings.keep_log);
  // The window is destroyed by the time ShowModal returns.
  EXPECT_FALSE(IsWindow(seen.form));
}

// A click whose handler opens a message box is posted: a sent one would not return until the
// box closed. The box is answered, then the form is cancelled and the settings stay.
TEST(ProbeForm, MessageBoxesOfATestThenCancel) {
  struct Case {
    bool connects;
    const wchar_t* text;
    const wchar_t* caption;
  } cases[] = {
      {true, L"Связь установлена", L"Информация"},
      {false, L"Отсутствует библиотека HRP.dll", L"Ошибка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProbeSettings settings = {1, 3, L"Склад 1", false};
    ProbeOptions options = TwoPorts();
    options.test_connects = c.connects;
    ProbeForm form(settings, options);
    int result = 0;
    std::wstring box_text, box_caption;
    bool enabled_again = false, ok_enabled = false;
    LRESULT box_result_clicked = 0;
    DriveForm(
        kProbeCaption, [&] { result = form.ShowModal(); },
        [&](HWND w) {
          if (!w) return;
          SendMessageW(Item(w, Probe::kName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Другое"));
          // Posted, so the driving thread is not blocked while the message box is open.
          PostMessageW(Item(w, Probe::kTest), BM_CLICK, 0, 0);
          // No message box found ends the drive early, and the text checks below then fail.
          HWND box = testsupport::WaitForMessageBox(w);
          if (!box) return;
          wchar_t text[256] = {};
          GetDlgItemTextW(box, 0xFFFF, text, 256);
          box_text = text;
          box_caption = TextOf(box);
          // The busy state is over once the box shows: the controls are usable again.
          enabled_again = IsWindowEnabled(Item(w, Probe::kPorts));
          ok_enabled = IsWindowEnabled(Item(w, Probe::kOk));
          box_result_clicked = SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
          // Waits up to 5 seconds (500 × 10 ms) for the box to close before cancelling.
          for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
          // Cancel leaves the settings as they were, though the name field was changed to
          // "Другое".
          SendMessageW(Item(w, Probe::kCancel), BM_CLICK, 0, 0);
        });
    EXPECT_EQ(box_text, c.text);
    EXPECT_EQ(box_caption, c.caption);
    EXPECT_TRUE(enabled_again);
    EXPECT_TRUE(ok_enabled);
    EXPECT_EQ(result, forms::kModalCancel);
    EXPECT_EQ(settings.method, 1);
    EXPECT_EQ(settings.name, L"Склад 1");
  }
}

struct ColoursSeen {
  COLORREF text = 0, background = 0, brush = 0;
};

// Sends the colour message for a control as the control would, with a DC whose colours are
// marked, and reads what the form's handler left in it.
ColoursSeen AskColours(HWND form, HWND control) {
  // Any colour the handler does not set reads back as this mark.
  constexpr COLORREF kMark = RGB(1, 2, 3);
  HDC dc = GetDC(control);
  SetTextColor(dc, kMark);
  SetBkColor(dc, kMark);
  // The same static-colour message is sent for every control asked, whatever its kind; the colour
  // of the returned brush is read with GetObjectW, and brush stays CLR_INVALID when none is
  // returned.
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
      form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  ColoursSeen seen = {GetTextColor(dc), GetBkColor(dc), CLR_INVALID};
  LOGBRUSH info = {};
  if (brush && GetObjectW(brush, sizeof(info), &info)) seen.brush = info.lbColor;
  ReleaseDC(control, dc);
  return seen;
}

// The form's background as its erase handler paints it, read from a bitmap at two points: on
// the form itself and inside the group box, where no control covers it.
std::pair<COLORREF, COLORREF> ErasedBackground(HWND form) {
  BITMAPINFO bi = {};
  bi.bmiHeader = {
      sizeof(bi.bmiHeader), probe::kProbeClient.cx, probe::kProbeClient.cy, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // (1, 1) lies on the form itself, (12, 120) inside the group box.
  const std::pair<COLORREF, COLORREF> pixels = {GetPixel(dc, 1, 1), GetPixel(dc, 12, 120)};
  // The old bitmap is selected back before the DC and bitmap are deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return pixels;
}

TEST(ProbeForm, ColourSettingsReachTheControlsThroughTheColourMessages) {
  constexpr COLORREF kMark = RGB(1, 2, 3);
  constexpr COLORREF kForm = RGB(200, 220, 240);
  constexpr COLORREF kBody = RGB(250, 240, 200);
  constexpr COLORREF kFont = RGB(120, 0, 0);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    config::ColourSettings settings;
    COLORREF form, label_text, label_back, group_back, group_text, radio_back, radio_text;
  } cases[] = {
      {{static_cast<int32_t>(kForm), static_cast<int32_t>(kBody), -1, -1, -1,
        static_cast<int32_t>(kFont)},
       kForm,
       kFont,
       kBody,
       kBody,
       kFont,
       kBody,
       kFont},
      // -1 everywhere: the system's face colour, and the text colour is not touched.
      {{}, face, kMark, face, face, kMark, face, kMark},
  };
  // Module colour settings are global, so they are saved here and put back after the cases.
  const config::ColourSettings saved = config::ModuleColourSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Set before the form is built and shown.
    config::ModuleColourSettings() = c.settings;
    ProbeSettings settings;
    ProbeForm form(settings, TwoPorts());
    std::pair<COLORREF, COLORREF> erased;
    ColoursSeen label, group, radio;
    DriveForm(
        kProbeCaption, [&] { form.ShowModal(); },
        [&](HWND w) {
          if (!w) return;
          erased = ErasedBackground(w);
          label = AskColours(w, Item(w, Probe::kNameLabel));
          group = AskColours(w, Item(w, Probe::kGroup));
          radio = AskColours(w, Item(w, Probe::kInfrared));
        });
    EXPECT_EQ(erased.first, c.form);
    EXPECT_EQ(erased.second, c.group_back);
    EXPECT_EQ(label.text, c.label_text);
    // The label has a solid brush of its panel's colour as well as that background.
    EXPECT_EQ(label.background, c.label_back);  // the label lies on the panel
    EXPECT_EQ(label.brush, c.label_back);
    EXPECT_EQ(group.background, c.group_back);
    EXPECT_EQ(group.text, c.group_text);
    EXPECT_EQ(radio.background, c.radio_back);
    EXPECT_EQ(radio.text, c.radio_text);
  }
  config::ModuleColourSettings() = saved;
}

TEST(ProbeForm, AFailureInAHandlerEndsTheRunAndReachesTheCallerAfterwards) {
  ProbeSettings settings = {1, 3, L"Склад 1", false};
  ProbeOptions options = TwoPorts();
  options.test_fails_with_exception = true;
  ProbeForm form(settings, options);
  int code = 0;
  std::wstring message;
  bool window_gone = false;
  // Atomic because the driving thread writes it and the test thread reads it in the handler.
  std::atomic<HWND> shown = nullptr;
  DriveForm(
      kProbeCaption,
      [&] {
        try {
          // The exception raised in the click handler ends the modal run and comes out of
          // ShowModal after the window is gone.
          form.ShowModal();
        } catch (const errors::ECodedException& e) {
          code = e.Code();
          message = e.Message();
          window_gone = !IsWindow(shown.load());
        }
      },
      [&](HWND w) {
        shown = w;
        // Posted, so the failing handler runs on the form's own thread.
        if (w) PostMessageW(Item(w, Probe::kTest), BM_CLICK, 0, 0);
        // Waits up to 5 seconds for the window to go, so DriveForm does not return before the
        // failure has been raised.
        for (int i = 0; i < 500 && w && IsWindow(w); ++i) Sleep(10);
      });
  // The exception keeps its code 20000 and its text on the way out.
  EXPECT_EQ(code, 20000);
  EXPECT_EQ(message, L"Проба не удалась");
  EXPECT_TRUE(window_gone);
  // A failed run stores nothing into the settings.
  EXPECT_EQ(settings.name, L"Склад 1");
}

TEST(ProbeForm, ShrinkingTheFormMovesAnchoredControls) {
  ProbeSettings settings;
  ProbeOptions options = TwoPorts();
  // The client area is made 66 pixels shorter than the table's.
  options.shrink_by = 66;
  ProbeForm form(settings, options);
  SIZE client = {};
  std::wstring ok, test, group, panel;
  DriveForm(
      kProbeCaption, [&] { form.ShowModal(); },
      [&](HWND w) {
        if (!w) return;
        client = testsupport::ClientSizeOf(w);
        ok = Show(testsupport::RectInParent(Item(w, Probe::kOk)));
        test = Show(testsupport::RectInParent(Item(w, Probe::kTest)));
        group = Show(testsupport::RectInParent(Item(w, Probe::kGroup)));
        panel = Show(testsupport::RectInParent(Item(w, Probe::kPanel)));
      });
  EXPECT_EQ(client.cx, 328);
  EXPECT_EQ(client.cy, 262 - 66);
  // The bottom-anchored OK and Test buttons move up by the full 66, while the group box keeps its
  // table position.
  EXPECT_EQ(ok, Show({159, 229 - 66, 239, 254 - 66}));
  EXPECT_EQ(test, Show({8, 229 - 66, 117, 254 - 66}));
  EXPECT_EQ(group, Show({8, 11, 321, 128}));
  EXPECT_EQ(panel, Show({8, 136, 321, 192}));
}

}  // namespace
