#!/usr/bin/env bash
# The demonstration: installs what is missing, builds, describes both plug-ins through the
# host program, runs a scripted session on termblank and one on termdt930 against the simulated
# terminal.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PLU_BUILD_DIR:-$here/build}
"$here/scripts/bootstrap.sh"
host() {
  echo "\$ pluhost $*"
  # A call that fails is part of the demonstration; the status is shown, not fatal.
  "$here/scripts/wine-run.sh" "$build/bin/pluhost.exe" "$@" || echo "(exit status $?)"
  echo
}
for plu in termblank termdt930; do
  host "$build/bin/$plu.plu"
done
host "$build/bin/termblank.plu" call Включить i:1
# One session on termblank: its information interfaces, a device added from its document,
# its parameters, the empty terminal's failing write and the device list document.
host "$build/bin/termblank.plu" script "$here/scripts/demo/termblank.txt"

# A termdt930 session against the simulated terminal (Hrp.dll beside the plug-in), whose
# memory lives in a fresh state folder; the text file of documents is written there too.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HRPSIM_STATE=$work/terminal
hrpsim() {
  echo "\$ hrpsim $*"
  "$here/scripts/wine-run.sh" "$build/bin/hrpsim.exe" "$@" || echo "(exit status $?)"
  echo
}
hrpsim reset
# The goods catalogue from casio_goods.csv down to the terminal, then as the terminal holds it.
host "$build/bin/termdt930.plu" script "$here/scripts/demo/termdt930_goods.txt"
hrpsim goods
# Two documents collected on the terminal, read back as a text file and as a value table
# (clearing them), so that none is left.
printf '4600000000017,12.50,2\n4600000000024,45,1\n' > "$work/in1.csv"
printf '4600000000031,89.90,0.5\n' > "$work/in2.csv"
hrpsim add-document "Приход 1" "$work/in1.csv"
hrpsim add-document "Приход 2" "$work/in2.csv"
hrpsim documents
(cd "$work" && host "$build/bin/termdt930.plu" script "$here/scripts/demo/termdt930_documents.txt")
echo "\$ cat documents.txt    (8-bit, CR LF; shown in UTF-8)"
iconv -f CP1251 -t UTF-8 "$work/documents.txt" | tr -d '\r'
echo
hrpsim documents
# A terminal that never completes the link: 41 waits (the simulator does not really wait),
# then code 12, and the link closed.
hrpsim set-fault wait_connect never
hrpsim clear-log
host "$build/bin/termdt930.plu" script "$here/scripts/demo/termdt930_no_link.txt"
echo "\$ hrpsim log | tail -3"
# Through a file, not a pipe: a Wine service started by this command would hold a pipe open.
"$here/scripts/wine-run.sh" "$build/bin/hrpsim.exe" log > "$work/log.txt"
tail -3 "$work/log.txt"
