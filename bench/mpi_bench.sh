#!/usr/bin/env bash
# Cost of spreading the solve over processes: planar grids of parallel half-wave dipoles
# (25 unknowns each) of 4000 and 8000 unknowns, one frequency, solved through the
# single-process path and through the MPI build on 1 and 2 processes of this machine. Prints
# fill, factorisation and total seconds and the largest peak memory of a process.
# Needs the MPI build: cmake -S . -B build-mpi -DKELMO_MPI=ON && cmake --build build-mpi --target kelmo_mpi_probe
# Usage: bench/mpi_bench.sh [unknowns ...]   (default 4000 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
probe=build-mpi/tests/dist/kelmo_mpi_probe
[[ -x $probe ]] || { echo "build $probe first (see the head of this script)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load=$(cut -d' ' -f1 /proc/loadavg)
echo "load average $load$(awk -v l="$load" 'BEGIN { if (l >= 1.5) print " (measured under load)" }'), $(nproc) processors"

# rows x cols z-directed dipoles 0.48 m long, 0.6 m apart, at 1 m wavelength, fed at the first.
grid_model() {
  local n=$1 file=$2 count=$(($1 / 25)) cols
  cols=$(awk -v c="$count" 'BEGIN { r = int(sqrt(c)); while (c % r) r--; print c / r }')
  {
    echo "TITLE grid of $count half-wave dipoles"
    echo "FREQ 299.792458 MHz"
    echo "MESH segwl=54.2"
    for ((i = 0; i < count; i++)); do
      x=$(awk -v i="$i" -v c="$cols" 'BEGIN { print 0.6 * (i % c) }')
      y=$(awk -v i="$i" -v c="$cols" 'BEGIN { print 0.6 * int(i / c) }')
      echo "WIRE $x $y -0.24 $x $y 0.24 d=0.002 name=d$i"
    done
    echo "SOURCE d0 50"
  } >"$file"
}

printf '%-22s %6s %8s %9s %9s %9s %12s\n' path P unknowns "fill s" "factor s" "total s" "peak MB/proc"
for n in ${@:-4000 8000}; do
  model=$work/grid_$n.ant
  grid_model "$n" "$model"
  row() {
    local label=$1
    shift
    read -r p nunk fill factor total mb status < <("$@")
    printf '%-22s %6s %8s %9s %9s %9s %12s %s\n' "$label" "$p" "$nunk" "$fill" "$factor" "$total" "$mb" \
      "$([[ $status == ok ]] || echo "$status")"
  }
  row "single process" "$probe" "$model" single
  for np in 1 2; do
    # Unbound, so that one process has the machine's cores as the single-process path does.
    row "MPI, spread" mpirun --allow-run-as-root --oversubscribe --bind-to none -np "$np" "$probe" "$model" spread
  done
done
