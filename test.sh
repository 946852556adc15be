#!/usr/bin/env bash
# Builds everything and runs every test: the release build, the results page in Chromium, the
# same suite again under AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer
# included), the worker-pool tests under ThreadSanitizer, half a minute of fuzzing per harness, kelmo
# built with MPI against the single-process one (KELMO_SKIP_MPI=1 leaves it out), and the
# Windows front end under Wine.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
if [[ -z "${KELMO_SKIP_GUI:-}" && -x tools/gui-test.sh ]]; then
  tools/deps.sh viewer gui
else
  tools/deps.sh viewer
fi

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== reference suite"
# Every published reference of validation/manifest.txt must hold; a failed check exits 1.
build/solver/kelmo -check validation/manifest.txt build/validation

if [[ -z "${KELMO_SKIP_MPI:-}" ]]; then
  echo "== MPI build: the solve spread over processes against the single-process one"
  tools/mpi-test.sh build/solver/kelmo
fi

echo "== results page: rebuilt from its sources and opened in Chromium"
tools/viewer-test.sh

echo "== sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELMO_SANITIZE=ON -DKELMO_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
sanitized() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$@"
}
sanitized ctest --test-dir build-asan -j"$jobs" --output-on-failure
sanitized build-asan/solver/kelmo -check validation/manifest.txt build-asan/validation

echo "== thread sanitizer: the tests of the parts that run on the worker pool"
# Matrix fill, LU factorisation, pattern grid and radiated power, ground tables: any race fails.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMO_TSAN=ON -DKELMO_BENCH=OFF >/dev/null
tsan_tests=(test_common test_mom test_farfield test_ground)
# The LU backends built on this machine (their column blocks run on the pool).
tsan_tests+=($(cmake --build build-tsan --target help | sed -n 's/^\.\.\. \(test_lu_[a-z]*\)$/\1/p'))
cmake --build build-tsan -j"$jobs" --target "${tsan_tests[@]}"
for t in "${tsan_tests[@]}"; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "build-tsan/tests/$t" --gtest_brief=1
done

echo "== fuzzing: each harness for ${KELMO_FUZZ_SECONDS:-30} s"
tools/fuzz.sh "${KELMO_FUZZ_SECONDS:-30}"

if [[ -z "${KELMO_SKIP_GUI:-}" && -x tools/gui-test.sh ]]; then
  echo "== Windows build and front-end test under Wine"
  tools/gui-test.sh
fi
