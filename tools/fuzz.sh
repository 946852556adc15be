#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
# Usage: tools/fuzz.sh [seconds per harness, default 60] [harness ...]
#   harnesses: expr native nec mesh json gui_text manifest (default all)
# Each harness first replays its regression inputs (fuzz/regressions/<harness>/), then fuzzes
# from the seeds (examples, test fixtures, ../shared/necdecks) and the corpus it kept from
# earlier runs (build-fuzz/corpus/<harness>/). Any crash, sanitizer report, failed check,
# time-out or memory blow-up is kept in build-fuzz/findings/<harness>/ and fails the script.
# A long campaign: tools/fuzz.sh 3600   (an hour per harness; the corpus grows across runs)
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=(expr native nec mesh json gui_text manifest)

tools/deps.sh fuzz
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMO_FUZZ=ON -DKELMO_TESTS=OFF -DKELMO_BENCH=OFF >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Seeds. The mesh harness takes the reader from its first byte (even: native, odd: NEC-2);
# the front end's harness takes the text encoding from it (odd: UTF-8, even: byte by byte).
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{expr,native,nec,mesh,json,gui_text,manifest}
cp fuzz/seeds/expr/* "$seeds/expr/"
ant=$(find examples tests validation -name '*.ant' -size -64k | sort)
nec=$(find examples tests validation -iname '*.nec' -size -64k | sort)
if [[ -d ../shared/necdecks ]]; then
  nec+=$'\n'$(find ../shared/necdecks -type f ! -name INDEX.md -size -64k | sort)
fi
n=0
while IFS= read -r f; do
  [[ -n "$f" ]] || continue
  n=$((n + 1))
  cp "$f" "$seeds/native/$n"
  { printf '0'; cat "$f"; } >"$seeds/mesh/a$n"
  { printf '1'; cat "$f"; } >"$seeds/gui_text/a$n"
done <<<"$ant"
while IFS= read -r f; do
  [[ -n "$f" ]] || continue
  n=$((n + 1))
  cp "$f" "$seeds/nec/$n"
  { printf '1'; cat "$f"; } >"$seeds/mesh/n$n"
  { printf '0'; cat "$f"; } >"$seeds/gui_text/n$n"
done <<<"$nec"
for f in tests/driver/fixtures/*.json; do { printf '1'; cat "$f"; } >"$seeds/gui_text/$(basename "$f")"; done
printf 'x' >"$seeds/json/1"
cp validation/manifest.txt "$seeds/manifest/"

dict() {
  case "$1" in
    expr) echo fuzz/dict/expr.dict ;;
    native) echo fuzz/dict/native.dict ;;
    nec) echo fuzz/dict/nec.dict ;;
    mesh | gui_text) cat fuzz/dict/native.dict fuzz/dict/nec.dict >"$build/$1.dict" && echo "$build/$1.dict" ;;
    *) echo "" ;;
  esac
}

failed=0
summary=()
for h in "${harnesses[@]}"; do
  bin=$build/fuzz/fuzz_$h
  findings=$build/findings/$h
  corpus=$build/corpus/$h
  mkdir -p "$findings" "$corpus"
  log=$build/fuzz_$h.log
  opts=(-timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/")
  d=$(dict "$h")
  [[ -n "$d" ]] && opts+=(-dict="$d")
  echo "== fuzz $h: regression inputs, then $secs s"
  regress=(fuzz/regressions/"$h"/*)
  if [[ -e "${regress[0]}" ]] && ! "$bin" "${opts[@]}" "${regress[@]}" >"$log" 2>&1; then
    echo "FAIL: a regression input of $h fails again (see $log)"
    failed=1
    continue
  fi
  if ! "$bin" "${opts[@]}" -max_total_time="$secs" "$corpus" "$seeds/$h" >"$log" 2>&1; then
    echo "FAIL: $h found a fault; input kept in $findings (see $log)"
    grep -m5 -E "ERROR|fuzz check failed|SUMMARY|runtime error" "$log" || true
    failed=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("$h: ${execs:-?} executions in $secs s, corpus $(find "$corpus" -type f | wc -l) inputs")
done
printf '%s\n' "== fuzz summary" "${summary[@]}"
exit $failed
