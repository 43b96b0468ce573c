#!/usr/bin/env bash
# Pictures of the plug-ins' dialogs: each is shown under a virtual X display in a Wine prefix
# of its own (a real graphics driver, Wine's fonts, frames drawn by Wine) and saved as a PNG
# cropped to its window in build/screenshots/.
#
#   bash scripts/screenshots.sh [dialog...]      (default: the dialogs named below)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PLU_BUILD_DIR:-$here/build}
out=$build/screenshots
# The names of dialogshot's table (tests/dialogshot/dialogshot.cpp), pictured by default.
default_dialogs=(probe probe-coloured casio-settings port-serial port-parallel port-usb-printer
  port-network-printer port-file)
export WINEPREFIX=$build/wineprefix-shots WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ru_RU.UTF-8

# Runs inside the virtual display: prepares the prefix once, then shows and pictures each dialog.
inner() {
  local dialogs=("$@")
  if [ ! -f "$WINEPREFIX/.plu-shots-ready" ]; then
    echo "screenshots: preparing the Wine prefix $(basename "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    # Xvfb runs no window manager: Wine draws the caption and the frame itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    # A crash prints its backtrace and ends instead of waiting on a dialog nobody sees.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1
    # This Wine never looks where the fonts package puts its fonts; in the prefix's Fonts
    # folder they serve the faces that dialogs ask for, Cyrillic included.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -w
    touch "$WINEPREFIX/.plu-shots-ready"
  fi
  for dialog in "${dialogs[@]}"; do
    local rect=$out/$dialog.rect close=$out/$dialog.close
    rm -f "$rect" "$close"
    wine "$build/bin/dialogshot.exe" "$dialog" "$(winepath -w "$rect")" \
      "$(winepath -w "$close")" >"$out/$dialog.log" 2>&1 &
    local pid=$!
    for _ in $(seq 300); do [ -s "$rect" ] && break; sleep 0.1; done
    if [ ! -s "$rect" ]; then
      echo "screenshots: $dialog did not show (see $out/$dialog.log)" >&2
      touch "$close"
      wait "$pid" || true
      return 1
    fi
    import -window root -crop "$(cat "$rect")" +repage "$out/$dialog.png"
    touch "$close"
    wait "$pid"
    rm -f "$rect" "$close"
    [ -s "$out/$dialog.log" ] || rm -f "$out/$dialog.log"
    echo "screenshots: $out/$dialog.png"
  done
  wineserver -k || true
}
if [ "${1:-}" = --inside-display ]; then
  shift
  inner "$@"
  exit
fi

PLU_SCREENSHOTS=1 "$here/scripts/bootstrap.sh"
cmake --build "$build" --target dialogshot >/dev/null
dialogs=("$@")
[ ${#dialogs[@]} -gt 0 ] || dialogs=("${default_dialogs[@]}")
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/scripts/screenshots.sh" --inside-display \
  "${dialogs[@]}"
