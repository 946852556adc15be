#!/usr/bin/env bash
# Front-end smoke test under Wine in a virtual X display: cross-builds and packages the
# Windows programs, starts kelmogui.exe on a model, drives it from a second Win32 program
# (toolbar commands, the ground combo, a form field, an insert button, Save, New, the
# examples list, simulation runs, the geometry preview, closing) and checks what the window
# shows and writes; then the headless "/run" mode, also with a missing or misbehaving solver
# (a stand-in program), a missing template and awkward paths. Screenshots go to
# build-win/artifacts/ for people to look at; they are not compared.
# Needs the packages of `tools/deps.sh gui`. Exits non-zero when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KELMO_WIN_BUILD:-build-win}

if [[ "${1:-}" != "--inside-x" ]]; then
  tools/package-windows.sh "$build"
  cmake --build "$build" -j"$(nproc)" --target kelmogui_drive kelmogui_helpers_check fake_kelmo
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inside-x
fi

dist=$root/$build/dist/Vantrel
windist=$(winepath -w "$dist" 2>/dev/null)
drive=$root/$build/gui/kelmogui_drive.exe
fake=$root/$build/gui/fake_kelmo.exe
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
# Pages the front end opens "in the browser" are only recorded: Wine's browser launcher
# would start whatever browser this machine has.
printf '#!/bin/sh\necho "$@" >> "%s"\n' "$work/opened.txt" > "$work/browser.sh"
chmod +x "$work/browser.sh"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$work/browser.sh" /f >/dev/null 2>&1
# Without Wine's HTML engine (left out above) nothing claims .html files; hand them, and the
# PDF manual, to Wine's browser launcher as a desktop would.
wine reg add 'HKCR\.html' /ve /t REG_SZ /d htmlfile /f >/dev/null 2>&1
wine reg add 'HKCR\.pdf' /ve /t REG_SZ /d htmlfile /f >/dev/null 2>&1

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
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;msftedit=" roundtrip plain.ant grep -q $'^FREQ 7100 kHz\r$' "$work/plain.ant" &&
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

# "/run" with no model opens the window.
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
expect_text 112 "Ready. Check the settings and press Run." /run &&
  pass "/run without a model opens the window" || fail "/run without a model"

# Starts kelmogui.exe (installation folder $1, then its arguments) and waits until it is idle.
start_gui() {
  local exe=$1/kelmogui.exe; shift
  wine "$exe" "$@" &
  gui_pid=$!
  wait_window && wine "$drive" --idle >/dev/null
}
# Closes the window and waits for the program to end.
close_gui() {
  wine "$drive" --close >/dev/null && timeout 20 tail --pid="$gui_pid" -f /dev/null
}

echo "== the user manual"
if [[ "$(head -c 5 "$dist/docs/Vantrel_Manual.pdf" 2>/dev/null)" == "%PDF-" && -f "$dist/docs/Vantrel_Manual.md" ]]; then
  pass "the folder ships the manual as PDF with its Markdown source"
else
  fail "docs\\Vantrel_Manual.pdf missing from the folder"
fi
: > "$work/opened.txt"
opened_manual() {  # the browser launcher is started asynchronously by the shell
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q 'docs/Vantrel_Manual\.pdf' "$work/opened.txt" && return 0
    sleep 0.2
  done
  return 1
}
if start_gui "$dist" && wine "$drive" --click 110 && opened_manual; then
  pass "\"User manual\" opens docs\\Vantrel_Manual.pdf"
else
  fail "\"User manual\": opened '$(cat "$work/opened.txt")'"
fi
close_gui || fail "closing after the manual"

echo "== a run from the window"
# A shipped example, run as the user would: the preview first, then Run.
: > "$work/opened.txt"
if start_gui "$dist" "$(winepath -w "$dist/Examples/yagi_3el.ant" 2>/dev/null)" &&
  wine "$drive" --wait-text 114 "3 wires" 60; then
  pass "preview of the example"
else
  fail "preview of the example"
fi
if wine "$drive" --run "$windist" yagi_3el 120; then pass "run from the window"; else fail "run from the window"; fi
import -window root "$art/kelmogui-run-currents.png" 2>/dev/null || true
html=$(ls -d "$dist"/results/yagi_3el_*/results.html 2>/dev/null | tail -n1)
if [[ -n "$html" ]] && grep -q "file://$html" "$work/opened.txt"; then
  pass "results page opened in the browser"
else
  fail "results page not opened: '$(cat "$work/opened.txt")'"
fi
# Currents off: wire colours, with the mesh dots.
wine "$drive" --click 401 && import -window root "$art/kelmogui-run-mesh.png" 2>/dev/null || true
wine "$drive" --click 401
# An edit starts a preview 800 ms later; it replaces the run's currents with the new mesh.
if wine "$drive" --click 300 && wine "$drive" --wait-text 114 "4 wires" 60; then
  pass "a preview after an edit updates the mesh summary"
else
  fail "preview after an edit"
fi
close_gui || fail "closing after the run"
echo "screenshots: $art/kelmogui-run-currents.png, $art/kelmogui-run-mesh.png (kelmogui-run-ground.png follows)"

echo "== a failing model"
printf 'TITLE bad\r\nFREQ 14 MHz\r\nWIRE 0 -5 5 0 5 5 d=0.002 name=w1\r\nSOURCE w9 50\r\n' > "$work/bad model.ant"
if start_gui "$dist" "$(winepath -w "$work/bad model.ant" 2>/dev/null)" &&
  wine "$drive" --wait-text 114 "Input error: line 4: unknown wire 'w9'" 60; then
  pass "preview shows the input error"
else
  fail "preview of a failing model"
fi
if wine "$drive" --run-fail "The simulation did not finish.\n\nERROR: line 4: unknown wire 'w9'"; then
  pass "a failing run shows its first ERROR line"
else
  fail "failing run"
fi
close_gui || fail "closing after a failing run"
ls -d "$dist"/results/bad\ model_*/log.txt >/dev/null 2>&1 && pass "failed run keeps its folder and log" ||
  fail "failed run folder"

echo "== an optimizer run"
# OPTVAR written in lower case still makes an optimizer run; the tuned model comes back into
# the editor while the current file stays the model the run started from.
mkdir -p "$work/opt"
sed 's/^OPTVAR/optvar/' "$dist/Examples/yagi_2el_opt.ant" > "$work/opt/tune me.ant"
if start_gui "$dist" "$(winepath -w "$work/opt/tune me.ant" 2>/dev/null)" &&
  wine "$drive" --run "$windist" "tune me" 300; then
  pass "optimizer run from the window"
else
  fail "optimizer run"
fi
close_gui || fail "closing after the optimizer run"

# "/autorun" posts Run once the model is loaded. A model over real ground: the view draws
# the ground grid under the currents.
if start_gui "$dist" "$(winepath -w "$dist/Examples/inverted_v.ant" 2>/dev/null)" /autorun &&
  wine "$drive" --wait-text 112 "Done. The results page is open in your browser." 120; then
  pass "/autorun runs the model after loading"
else
  fail "/autorun"
fi
import -window root "$art/kelmogui-run-ground.png" 2>/dev/null || true
close_gui || fail "closing after /autorun"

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

# Runs kelmogui.exe /run with a model; sets rc and out (the printed lines, CR removed).
headless() {  # installation folder, model (Unix path)
  set +e
  wine "$1/kelmogui.exe" /run "$(winepath -w "$2" 2>/dev/null)" > "$work/headless.out"
  rc=$?
  set -e
  out=$(tr -d '\r' < "$work/headless.out")
}
headless "$dist" "$dist/Examples/yagi_3el.ant"
page=$(winepath -u "$(sed -n 2p <<< "$out")" 2>/dev/null)
if [[ $rc -eq 0 && "$(head -n1 <<< "$out")" == OK && -f "$page" ]] &&
  grep -q '"program":"Vantrel 1.1"' "$page"; then
  pass "/run prints OK and the page path"
else
  fail "/run on an example: exit $rc, output '$out'"
fi

# A title typed in the ANSI code page lands in the model and the log; the UTF-8 page shows it
# as written, not as replacement characters.
sed $'1s/.*/TITLE Antenne f\xfcr 20 m \xb7 \xe9t\xe9 <\\/b>\r/' "$dist/Examples/dipole.ant" > "$work/ansi run.ant"
headless "$dist" "$work/ansi run.ant"
page=$(winepath -u "$(sed -n 2p <<< "$out")" 2>/dev/null)
if [[ $rc -eq 0 && -f "$page" ]] && iconv -f UTF-8 -t UTF-8 "$page" >/dev/null 2>&1 &&
  grep -q $'TITLE Antenne f\xc3\xbcr 20 m \xc2\xb7 \xc3\xa9t\xc3\xa9 <\\\\/b>' "$page" &&
  grep -q $'Title       : Antenne f\xc3\xbcr 20 m \xc2\xb7 \xc3\xa9t\xc3\xa9 <\\\\/b>' "$page"; then
  pass "ANSI text in the model and the log is pasted as UTF-8"
else
  fail "ANSI text on the page: exit $rc, output '$out'"
fi

# Copies of the installation folder with one thing wrong each.
variant() {  # name; prints the folder
  local v="$work/variants/$1"
  rm -rf "$v"
  mkdir -p "$v"
  cp -r "$dist/kelmogui.exe" "$dist/bin" "$dist/viewer" "$dist/Examples" "$v/"
  echo "$v"
}
expect_headless() {  # what, folder, first line, exit code
  headless "$2" "$dist/Examples/dipole.ant"
  if [[ $rc -eq $4 && "$out" == "$3"* ]]; then pass "$1"; else fail "$1: exit $rc, output '$out'"; fi
}
v=$(variant nobin); rm -rf "$v/bin"
expect_headless "missing solver" "$v" "Simulator not found:"$'\n'"$(winepath -w "$v" 2>/dev/null)\\bin\\kelmo.exe" 1
v=$(variant noviewer); rm -rf "$v/viewer"
expect_headless "missing template" "$v" "Viewer template missing (viewer\\Vantrel_Antenna_Viewer.html)." 1
ls "$v"/results/dipole_*/results.json >/dev/null 2>&1 && pass "missing template: the results stay" ||
  fail "missing template: no results.json"
v=$(variant noresults); : > "$v/results"
expect_headless "results folder cannot be created" "$v" "Cannot create the results folder:" 1
v=$(variant fake); cp "$fake" "$v/bin/kelmo.exe"
KELMO_FAKE=exit3 expect_headless "solver fails without an error line" "$v" \
  "The simulation did not finish."$'\n\n'"See log.txt in the results folder." 1
KELMO_FAKE=crash expect_headless "solver crashes" "$v" "The simulation did not finish." 1
KELMO_FAKE=nulls expect_headless "cut-off results.json" "$v" "OK" 0

# Spaces and characters outside ASCII in the installation folder and in the model's name;
# the Cyrillic name is not in the ANSI code page the solver reads its arguments in.
odd="$work/Vantrel Pr\u00fcf"
odd=$(printf "$odd")
rm -rf "$odd"; mkdir -p "$odd"
cp -r "$dist/kelmogui.exe" "$dist/bin" "$dist/viewer" "$odd/"
mkdir -p "$work/ant dir"
model=$(printf "$work/ant dir/\u0414\u0438\u043f\u043e\u043b\u044c 1.ant")
cp "$dist/Examples/dipole.ant" "$model"
headless "$odd" "$model"
if [[ $rc -eq 0 && "$(head -n1 <<< "$out")" == OK ]] &&
  ls "$odd"/results/"$(basename "$model" .ant)"_*/results.html >/dev/null 2>&1; then
  pass "paths with spaces and characters outside ASCII"
else
  fail "odd paths: exit $rc, output '$out'"
fi

echo "== the window with a misbehaving solver"
v=$(variant fakegui); cp "$fake" "$v/bin/kelmo.exe"
# Cut-off files with nulls: the window shows what it can and stays up.
export KELMO_FAKE=nulls
if start_gui "$v" "$(winepath -w "$v/Examples/dipole.ant" 2>/dev/null)" &&
  wine "$drive" --run "$(winepath -w "$v" 2>/dev/null)" dipole 60; then
  pass "run with a cut-off results.json"
else
  fail "run with a cut-off results.json"
fi
close_gui || fail "closing after a cut-off run"
# A preview solver that hangs is stopped after 20 s; form changes meanwhile lead to exactly
# one more preview, and the window answers throughout.
export KELMO_FAKE=hang-once KELMO_FAKE_COUNT
KELMO_FAKE_COUNT=$(winepath -w "$work/previews.txt" 2>/dev/null)
rm -f "$work/previews.txt"
if start_gui "$v" && wine "$drive" --wait-text 114 "No model loaded." 1 &&
  wine "$drive" --select 204 1 && wine "$drive" --select 204 2 && wine "$drive" --select 204 0 &&
  wine "$drive" --wait-text 114 "1 wires" 60 && wine "$drive" --idle >/dev/null; then
  pass "a hanging preview is stopped and followed by one more"
else
  fail "hanging preview"
fi
close_gui || fail "closing after a hanging preview"
unset KELMO_FAKE KELMO_FAKE_COUNT
n=$(grep -c start "$work/previews.txt" 2>/dev/null) || true
[[ $n -eq 2 ]] && pass "three requests during a preview: one more preview" ||
  fail "previews started: $n (want 2)"

if ((failed)); then
  echo "$failed front-end check group(s) failed"
  exit 1
fi
echo "front-end smoke test passed"
