#!/usr/bin/env bash
# Front-end smoke test under Wine in a virtual X display: cross-builds and packages the
# Windows programs, starts kelmogui.exe on a model, drives it from a second Win32 program
# (toolbar commands, the ground combo, a form field, an insert button, Save, New, the
# examples list, closing) and checks what the window shows and writes. A screenshot of the
# main window goes to build-win/artifacts/ for people to look at; it is not compared.
# Needs the packages of `tools/deps.sh gui`. Exits non-zero when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KELMO_WIN_BUILD:-build-win}

if [[ "${1:-}" != "--inside-x" ]]; then
  tools/package-windows.sh "$build"
  cmake --build "$build" -j"$(nproc)" --target kelmogui_drive kelmogui_helpers_check
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inside-x
fi

dist=$root/$build/dist/Vantrel
drive=$root/$build/gui/kelmogui_drive.exe
art=$root/$build/artifacts
work=$root/$build/gui-test
mkdir -p "$art"
rm -rf "$work"
mkdir -p "$work"

export WINEPREFIX=$root/$build/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "== creating the Wine prefix"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # Without a window manager, managed windows get no frame and close slowly.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  # Only the caption-button font: the full set breaks Greek letters in the UI font.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
wineserver -w || true
# A persistent server keeps each program start at a fraction of a second.
wineserver -p 60 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# Waits for the main window to be mapped. Polled rather than "search --sync": a search
# that meets a window being destroyed meanwhile (the previous instance closing) fails outright.
wait_window() {
  local i
  for ((i = 0; i < 300; i++)); do
    xdotool search --onlyvisible --name '^Vantrel 1\.1$' >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

failed=0
fail() { echo "FAIL  $*"; failed=$((failed + 1)); }
pass() { echo "ok    $*"; }

# A model with LF line ends and the cases the settings rules treat specially: a unit that is
# not MHz, a sweep without points, two GROUND lines, a British material spelling, a comment
# after a managed command and a "#" inside the title.
printf '%s\n' \
  'TITLE Test # not a comment' \
  'FREQ 7100 kHz' \
  'SWEEP 7 7.2' \
  'GROUND free' \
  'MATERIAL aluminium' \
  'WIRE 0 -10 10   0 10 10   d=0.002 name=w1' \
  'SOURCE w1 50' \
  'GROUND perfect' \
  'Z0 75   # reference' > "$work/model.ant"
winmodel=$(winepath -w "$work/model.ant" 2>/dev/null)

rm -f "$dist/viewer/shortcuts_created.txt"
echo "== starting kelmogui.exe"
wine "$dist/kelmogui.exe" "$winmodel" &
gui_pid=$!
if ! wait_window; then
  fail "main window did not appear"
  kill "$gui_pid" 2>/dev/null || true
  exit 1
fi
# Returns once the window thread has finished loading the model and is idle.
wine "$drive" --idle >/dev/null || fail "window did not become idle"
import -window root "$art/kelmogui.png" 2>/dev/null || /usr/bin/import -window root "$art/kelmogui.png" || true
echo "screenshot: $art/kelmogui.png (kelmogui-start.png follows: a plain start)"

if [[ "$(cat "$dist/viewer/shortcuts_created.txt" 2>/dev/null)" == $'created\r' ]]; then
  pass "shortcut marker written"
else
  fail "shortcut marker missing or wrong"
fi

echo "== driving the window"
if wine "$drive" "$winmodel"; then pass "window checks"; else fail "window checks"; fi
if timeout 20 tail --pid="$gui_pid" -f /dev/null; then
  pass "kelmogui.exe ended after closing"
else
  fail "kelmogui.exe still running after closing"
  kill "$gui_pid" 2>/dev/null || true
fi

echo "== awkward files load and save"
# A zero byte ends the text; lone CRs are line ends; ANSI bytes survive; long lines stay whole.
printf 'TITLE zero\r\nFREQ 14 MHz\r\n\0GARBAGE\r\n' > "$work/zero.ant"
printf 'TITLE cr\rFREQ 14 MHz\rGROUND perfect\r' > "$work/onlycr.ant"
printf 'TITLE Antenne f\xfcr 20 m \xb7 \xe9t\xe9\r\nFREQ 14.2 MHz\r\n' > "$work/ansi.ant"
{ echo "TITLE long"; printf '# %10000s\n' x; } > "$work/long.ant"
roundtrip() {  # file, then a command that checks the saved bytes
  local f=$1; shift
  wine "$dist/kelmogui.exe" "$(winepath -w "$work/$f" 2>/dev/null)" &
  local pid=$!
  wait_window &&
    wine "$drive" --idle >/dev/null && wine "$drive" --save-close >/dev/null &&
    timeout 20 tail --pid="$pid" -f /dev/null && "$@"
}
roundtrip zero.ant grep -q $'^FREQ 14 MHz\r$' "$work/zero.ant" && ! grep -q GARBAGE "$work/zero.ant" &&
  pass "zero byte ends the text" || fail "zero byte file"
roundtrip onlycr.ant grep -q $'^TITLE cr\r$' "$work/onlycr.ant" &&
  [[ $(grep -c $'\r$' "$work/onlycr.ant") -ge 3 ]] && pass "lone CR line ends saved as CR LF" ||
  fail "CR-only file"
roundtrip ansi.ant grep -q $'^TITLE Antenne f\xfcr 20 m \xb7 \xe9t\xe9\r$' "$work/ansi.ant" &&
  pass "ANSI bytes kept" || fail "ANSI bytes"
roundtrip long.ant grep -q "^# \{10000\}x"$'\r$' "$work/long.ant" && pass "10 000-character line kept" ||
  fail "long line"

# Without Msftedit.dll the plain edit control stands in and the text still goes round.
printf 'TITLE plain\nFREQ 7100 kHz\n' > "$work/plain.ant"
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;msftedit=" roundtrip plain.ant grep -q $'^FREQ 7.1 MHz\r$' "$work/plain.ant" &&
  pass "plain edit fallback" || fail "plain edit fallback"

echo "== NEC-2 deck and a missing Examples folder"
printf 'CM dipole\nCE\nGW 1 21 0 -5 10 0 5 10 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 14.2 0\nEN\n' > "$work/deck.nec"
cp "$work/deck.nec" "$work/deck.orig"
wine "$dist/kelmogui.exe" "$(winepath -w "$work/deck.nec" 2>/dev/null)" &
pid=$!
if wait_window &&
  wine "$drive" --idle >/dev/null && wine "$drive" --nec-close && timeout 20 tail --pid="$pid" -f /dev/null &&
  [[ "$(tr -d '\r' < "$work/deck.nec")" == "$(cat "$work/deck.orig")" ]]; then
  pass "NEC-2 deck: form off, saved unchanged"
else
  fail "NEC-2 deck"
fi
mkdir -p "$work/noex"
cp "$dist/kelmogui.exe" "$work/noex/"
wine "$work/noex/kelmogui.exe" &
pid=$!
if wait_window &&
  wine "$drive" --idle >/dev/null && wine "$drive" --text-close 902 "New model (not saved)" &&
  timeout 20 tail --pid="$pid" -f /dev/null; then
  pass "no Examples folder: a new model at start"
else
  fail "no Examples folder"
fi

# "/autorun" posts Run once the model is loaded; "/run" with no model opens the window.
expect_text() {  # id, text, then the arguments of kelmogui.exe; $shot names a screenshot
  local id=$1 text=$2; shift 2
  wine "$dist/kelmogui.exe" "$@" &
  local pid=$!
  wait_window && wine "$drive" --idle >/dev/null &&
    { [[ -z "${shot:-}" ]] || import -window root "$art/$shot" 2>/dev/null || true; } &&
    wine "$drive" --text-close "$id" "$text" >/dev/null &&
    timeout 20 tail --pid="$pid" -f /dev/null
}
shot=kelmogui-start.png expect_text 112 "Ready. Check the settings and press Run." &&
  pass "plain start loads an example" || fail "plain start"
expect_text 112 "Simulation runs are not available in this build." "$winmodel" /autorun &&
  pass "/autorun presses Run after loading" || fail "/autorun"
expect_text 112 "Ready. Check the settings and press Run." /run &&
  pass "/run without a model opens the window" || fail "/run without a model"

echo "== file and process helpers"
mkdir -p "$work/helpers"
if wine "$root/$build/gui/kelmogui_helpers_check.exe" "$(winepath -w "$work/helpers" 2>/dev/null)"; then
  pass "helpers"
else
  fail "helpers"
fi

echo "== headless mode"
set +e
wine "$dist/kelmogui.exe" /run "$(winepath -w "$work/missing.ant" 2>/dev/null)" > "$work/missing.out"
rc=$?
set -e
if [[ $rc -eq 2 && ! -s "$work/missing.out" ]]; then
  pass "/run with an unreadable model exits 2 and prints nothing"
else
  fail "/run with an unreadable model: exit $rc, output '$(cat "$work/missing.out")'"
fi

set +e
wine "$dist/kelmogui.exe" /run "$winmodel" > "$work/run.out"
rc=$?
set -e
if [[ $rc -ne 0 && "$(head -n1 "$work/run.out")" == *"not available"* ]]; then
  pass "/run without the run machinery reports it and fails"
else
  fail "/run on a model: exit $rc, output '$(cat "$work/run.out")'"
fi

if ((failed)); then
  echo "$failed front-end check group(s) failed"
  exit 1
fi
echo "front-end smoke test passed"
