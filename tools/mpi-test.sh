#!/usr/bin/env bash
# The MPI build against the single-process one: builds kelmo with -DKELMO_MPI=ON in build-mpi
# and runs it under mpirun on 1, 2 and 4 processes. Reports and results.json must be those
# of the single-process kelmo given as the first argument (build/solver/kelmo by default),
# feed impedances and currents the same to 1e-9, and a process that cannot allocate its
# share must end every process with the message.
# Usage: tools/mpi-test.sh [single-process kelmo]
set -euo pipefail
cd "$(dirname "$0")/.."
single=${1:-build/solver/kelmo}
tools/deps.sh mpi
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DKELMO_MPI=ON -DKELMO_TESTS=OFF -DKELMO_BENCH=OFF >/dev/null
cmake --build build-mpi -j"$(nproc)" --target kelmo kelmo_dist_check
kelmo=build-mpi/solver/kelmo
out=build-mpi/mpi-test
rm -rf "$out"
mkdir -p "$out"
run() {  # run <processes> <args...>: mpirun with a time limit, so a hang fails the test
  local np=$1
  shift
  timeout 300 mpirun --allow-run-as-root --oversubscribe -np "$np" "$@"
}
# What must match: the report without its run time and output path, results.json without its
# run time and its table of segment currents and charges (entries that are zero by symmetry
# are rounding noise there, phases and all; kelmo_dist_check holds the currents to 1e-9).
report_of() { grep -v -e 'Run time' -e 'Results written' "$1"; }
json_of() { sed -e 's/"runtime":[0-9.]*//' -e 's/"segs":\[\(\[[^]]*\],\?\)*\]//' "$1"; }

fail=0
yagi=examples/yagi_3el.ant
array=tests/dist/array_2000.ant
for model in $yagi $array; do
  name=$(basename "$model" .ant)
  "$single" "$model" -o "$out/$name-single" >"$out/$name-single.txt"
  # The Yagi's sweep is shared out by frequency unless its matrices are spread on demand.
  for spread in sweep matrix; do
    [[ $model == "$array" && $spread == sweep ]] && continue
    for np in 1 2 4; do
      tag=$name-$spread-$np
      KELMO_SPREAD=$spread run "$np" "$kelmo" "$model" -o "$out/$tag" >"$out/$tag.txt"
      if ! diff <(report_of "$out/$name-single.txt") <(report_of "$out/$tag.txt") >"$out/$tag.diff" ||
        ! cmp -s <(json_of "$out/$name-single/results.json") <(json_of "$out/$tag/results.json"); then
        echo "FAIL: $tag differs from the single-process run"
        cat "$out/$tag.diff"
        fail=1
      else
        echo "ok: $tag"
      fi
    done
  done
done
for np in 1 2 4; do
  run "$np" build-mpi/tests/dist/kelmo_dist_check $yagi $array || fail=1
done

# The last process cannot allocate its share of the matrix: all end with the message.
set +e
run 3 "$kelmo" "$array" -o "$out/nomem" : -np 1 env KELMO_ALLOC_LIMIT=100000 "$kelmo" "$array" -o "$out/nomem" \
  >"$out/nomem.txt" 2>"$out/nomem.err"
rc=$?
set -e
if [[ $rc -ne 4 ]] || ! grep -q "ERROR: the matrix of 2009 unknowns needs .* on each of 4 processes, and could not be allocated; .* processes with .* would do" "$out/nomem.txt"; then
  echo "FAIL: allocation failure on one process (exit $rc)"
  cat "$out/nomem.txt" "$out/nomem.err"
  fail=1
else
  echo "ok: allocation failure: $(grep ERROR "$out/nomem.txt")"
fi
# The same with the Yagi's sweep shared out: the first process takes in the failing process's
# rows and ends the run with the message at the first point that failed.
set +e
KELMO_SPREAD=sweep run 2 "$kelmo" $yagi -o "$out/nomem-sweep" : -np 1 env KELMO_ALLOC_LIMIT=1000 "$kelmo" $yagi \
  -o "$out/nomem-sweep" >"$out/nomem-sweep.txt" 2>"$out/nomem-sweep.err"
rc=$?
set -e
# Points 0 and 1 are solved by the first two processes, point 2 by the one that fails.
if [[ $rc -ne 4 || $(grep -c '^ *14[0-9]\.' "$out/nomem-sweep.txt") -ne 2 ]] ||
  ! grep -q "ERROR: the matrix of 35 unknowns needs .* and could not be allocated" "$out/nomem-sweep.txt"; then
  echo "FAIL: allocation failure on one process of a shared-out sweep (exit $rc)"
  cat "$out/nomem-sweep.txt" "$out/nomem-sweep.err"
  fail=1
else
  echo "ok: allocation failure in a shared-out sweep: $(grep ERROR "$out/nomem-sweep.txt")"
fi
exit $fail
