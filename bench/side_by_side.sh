#!/usr/bin/env bash
# kelmo next to the peer NEC-2 engine nec2c, in one go, the two programs alternating:
#  - a planar grid of parallel half-wave dipoles (26 segments, 25 unknowns each) written as
#    a NEC-2 deck with one frequency and a 2 x 5 degree gain pattern (the grid kelmo's
#    plain run computes), for N = 1000, 2000, 4000, 8000 unknowns: fill, factorisation and
#    total time of both, their ratio, kelmo's LU rate against the library's own zgetrf on
#    a random matrix of the same order, and peak memory (with kelmo's allowance of
#    1.15 x 16 N^2 bytes + 100 MB);
#  - the shipped 3-element Yagi (examples/yagi_3el.ant) over 201 frequencies of its own
#    band (gain and front/back at every point): kelmo, and nec2c on the same antenna both
#    with a 5-degree pattern per frequency (what kelmo's sweep table needs) and with
#    impedances only.
# Figures are printed, never checked. On a shared machine they say little: the load
# average is printed with them.
#
# Usage: bench/side_by_side.sh [-b BUILD_DIR] [-r REPEATS] [N ...]
#   BUILD_DIR holds a Release build with the benchmarks (default: build); REPEATS runs of
#   each program per size, medians printed (default 3 up to 2000 unknowns, 1 above).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
repeats=""
while getopts "b:r:" opt; do
  case $opt in
    b) build=$(cd "$OPTARG" && pwd) ;;
    r) repeats=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
sizes=("$@")
((${#sizes[@]})) || sizes=(1000 2000 4000 8000)

kelmo=$build/solver/kelmo
probe=$build/bench/kelmo_speed_probe
nec2c=$(command -v nec2c || true)
for f in "$kelmo" "$probe" /usr/bin/time; do
  [[ -x $f ]] || { echo "missing $f (build with: cmake --build $build --target kelmo kelmo_speed_probe)" >&2; exit 1; }
done
[[ -n $nec2c ]] || { echo "nec2c is not installed (tools/deps.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/kelmo_side_by_side.XXXXXX)
trap 'rm -rf "$work"' EXIT

machine() {
  echo "# $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) logical processors, $(free -g | awk '/^Mem:/{print $2}') GiB;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg); $(date '+%F %T')"
}

# Planar grid of rows x cols z-directed dipoles 0.6 wavelength apart at 1 m wavelength,
# fed at the centre of the first.
grid_deck() {
  local n=$1 out=$2 dipoles=$(($1 / 25)) rows cols
  rows=$(awk -v d="$dipoles" 'BEGIN { r = int(sqrt(d)); while (d % r) r--; print r }')
  cols=$((dipoles / rows))
  {
    echo "CM planar grid of $rows x $cols parallel half-wave dipoles, 0.6 wavelength apart"
    echo "CE"
    awk -v rows="$rows" -v cols="$cols" 'BEGIN {
      for (r = 0; r < rows; r++) for (c = 0; c < cols; c++)
        printf "GW %d 26 %.3f %.3f -0.24 %.3f %.3f 0.24 0.001\n", r * cols + c + 1, 0.6 * c, 0.6 * r, 0.6 * c, 0.6 * r }'
    echo "GE 0"
    echo "EX 0 1 13 0 1 0"
    echo "FR 0 1 0 0 299.792458 0"
    echo "RP 0 91 73 1000 0 0 2 5"
    echo "EN"
  } >"$out"
}

# Runs a command under GNU time; prints "seconds peak_MB".
timed() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# nec2c reports its own fill and factorisation times in its output file.
nec2c_stage() { awk -v key="$2" '$0 ~ "FILL:" { for (i = 1; i <= NF; i++) if ($i == key) { print $(i + 1) / 1000; exit } }' "$1"; }

machine
echo
printf '%6s %6s | %7s %7s %7s %6s | %7s %7s %7s %6s | %6s | %7s %7s %5s | %7s\n' \
  "N" "nec2c" "fill" "factor" "total" "MB" "fill" "factor" "total" "MB" "ratio" "LU GF/s" "zgetrf" "%" "MB max"
printf '%6s %6s | %-30s | %-30s | %6s | %-21s |\n' "" "N" "kelmo (s)" "nec2c (s)" "" "factorisation rate"
for n in "${sizes[@]}"; do
  deck=$work/grid_$n.nec
  grid_deck "$n" "$deck"
  reps=${repeats:-$((n <= 2000 ? 3 : 1))}
  kt=() nt=() kmem=0 nmem=0 nfill=() nfact=()
  for ((r = 0; r < reps; r++)); do
    read -r t m < <(timed "$kelmo" "$deck" -o "$work/out" -q)
    kt+=("$t"); ((m > kmem)) && kmem=$m
    read -r t m < <(timed "$nec2c" -i "$deck" -o "$work/nec.out")
    nt+=("$t"); ((m > nmem)) && nmem=$m
    nfill+=("$(nec2c_stage "$work/nec.out" FILL:)")
    nfact+=("$(nec2c_stage "$work/nec.out" FACTOR:)")
  done
  read -r _ kn _ _ _ kfill _ kfact < <("$probe" solve "$deck")
  read -r _ _ _ _ _ ours _ _ _ lib _ _ < <("$probe" lu "$kn")
  ktot=$(median "${kt[@]}") ntot=$(median "${nt[@]}")
  awk -v n="$kn" -v nn="$((n / 25 * 26))" -v kf="$kfill" -v kx="$kfact" -v kt="$ktot" -v km="$kmem" \
    -v nf="$(median "${nfill[@]}")" -v nx="$(median "${nfact[@]}")" -v nt="$ntot" -v nm="$nmem" \
    -v ours="$ours" -v lib="$lib" 'BEGIN {
      pct = lib > 0 ? sprintf("%5.0f", 100 * ours / lib) : "    -"
      printf "%6d %6d | %7.2f %7.2f %7.2f %6d | %7.2f %7.2f %7.2f %6d | %6.3f | %7.1f %7s %5s | %7.0f\n",
        n, nn, kf, kx, kt, km, nf, nx, nt, nm, kt / nt, ours, lib, pct, (1.15 * 16 * n * n + 100e6) / 1048576 }'
done
echo "(kelmo's fill and factorisation are timed in a separate run of the same deck; totals are medians of"
echo " whole runs, report, pattern and result file included)"

# The shipped Yagi over 201 frequencies of its band, and the same antenna as a deck: the
# geometry of examples/yagi_3el.ant (0.2-wavelength spacings at 144.5 MHz, elements 0.482,
# 0.457 and 0.424 wavelength long, 0.0085 wavelength thick, aluminium), 13 segments per
# element so the deck's source sits on the driven element's middle segment; kelmo cuts the
# same elements into 38 segments (35 unknowns), graded towards its feed node.
echo
yagi=$work/yagi201.ant
sed 's/^SWEEP .*/SWEEP 143 146 201/' "$root/examples/yagi_3el.ant" >"$yagi"
{
  echo "CM 3-element NBS Yagi for 144.5 MHz, 201 frequencies, gain pattern on a 5-degree grid at each"
  echo "CE"
  awk 'BEGIN {
    lam = 299.792458 / 144.5; s = 0.2 * lam; a = 0.0085 * lam / 2
    printf "GW 1 13 %.6f %.6f 0 %.6f %.6f 0 %.6f\n", -s, -0.482 * lam / 2, -s, 0.482 * lam / 2, a
    printf "GW 2 13 0 %.6f 0 0 %.6f 0 %.6f\n", -0.457 * lam / 2, 0.457 * lam / 2, a
    printf "GW 3 13 %.6f %.6f 0 %.6f %.6f 0 %.6f\n", s, -0.424 * lam / 2, s, 0.424 * lam / 2, a }'
  echo "GE 0"
  echo "LD 5 0 0 0 3.5E7"
  echo "EX 0 2 7 0 1 0"
  echo "FR 0 201 0 0 143 0.015"
  echo "RP 0 37 73 1000 0 0 5 5"
  echo "EN"
} >"$work/yagi_rp.nec"
sed -e '/^RP/d' -e 's/^FR.*/&\nXQ/' -e 's/, gain pattern.*/, impedances only/' "$work/yagi_rp.nec" >"$work/yagi_z.nec"
reps=${repeats:-3}
kt=() pt=() zt=()
for ((r = 0; r < reps; r++)); do
  read -r t _ < <(timed "$kelmo" "$yagi" -o "$work/out" -q); kt+=("$t")
  read -r t _ < <(timed "$nec2c" -i "$work/yagi_rp.nec" -o "$work/nec.out"); pt+=("$t")
  read -r t _ < <(timed "$nec2c" -i "$work/yagi_z.nec" -o "$work/nec.out"); zt+=("$t")
done
awk -v k="$(median "${kt[@]}")" -v p="$(median "${pt[@]}")" -v z="$(median "${zt[@]}")" 'BEGIN {
  printf "Yagi, 201 frequencies: kelmo %.2f s; nec2c with pattern %.2f s (ratio %.3f), impedances only %.2f s (ratio %.3f)\n",
    k, p, k / p, z, k / z }'
echo
machine
