#!/usr/bin/env bash
# Solves the sample MPS files through zumra64 (bench/solve_mps) and through the cbc program,
# side by side, and prints both times and their ratio. Each time is the best wall time of
# REPEAT runs of the whole process: reading the file and solving it.
#
#   bench/solverlib/run.sh [MODEL...]        (names without .mps; default: the list below)
#
# Environment: REPEAT (default 5), BUILD_DIR (default build-bench), SAMPLES (default
# /usr/share/coin/Data/Sample). Needs cbc: scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

REPEAT=${REPEAT:-5}
BUILD_DIR=${BUILD_DIR:-build-bench}
SAMPLES=${SAMPLES:-/usr/share/coin/Data/Sample}
models=("$@")
[ ${#models[@]} -gt 0 ] || models=(afiro brandy e226 finnis exmip1 lseu p0033 p0201 p0548)

command -v cbc >/dev/null || { echo "cbc not found: run scripts/install-bench-deps.sh" >&2; exit 1; }
[ -d "$SAMPLES" ] || { echo "no sample models in $SAMPLES" >&2; exit 1; }

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESMO_BENCH=ON \
  -DKESMO_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target solve_mps >/dev/null
driver="$BUILD_DIR/bench/solve_mps"

now() { date +%s%N; }
last=$(mktemp)
trap 'rm -f "$last"' EXIT

# Best wall time in seconds of REPEAT runs of a command; the last run's output in $last.
best_of() {
  local best="" start stop t
  for ((r = 0; r < REPEAT; r++)); do
    start=$(now)
    "$@" >"$last" 2>&1 || { echo "failed: $*" >&2; cat "$last" >&2; return 1; }
    stop=$(now)
    t=$(( stop - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

printf '%-10s %18s %18s %10s %10s %7s  %s\n' model zumra64-objective cbc-objective \
  zumra64-s cbc-s ratio check
status=0
for name in "${models[@]}"; do
  file="$SAMPLES/$name.mps"
  if [ ! -f "$file" ]; then
    echo "$name: no file $file" >&2
    status=1
    continue
  fi
  if ! tz=$(best_of "$driver" --threads 1 "$file"); then status=1; continue; fi
  oz=$(awk '{ print $3 }' "$last")
  if ! tc=$(best_of cbc "$file" -solve -quit); then status=1; continue; fi
  oc=$({ grep -m1 '^Objective value:' "$last" || grep -m1 -i 'objective value' "$last"; } | grep -oE '[-+]?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?' | tail -1)
  oc=${oc:-nan}
  awk -v n="$name" -v oz="$oz" -v oc="$oc" -v tz="$tz" -v tc="$tc" 'BEGIN {
    d = oz - oc; if (d < 0) d = -d
    s = oc < 0 ? -oc : oc; if (s < 1) s = 1
    check = (oc == "nan") ? "cbc?" : (d <= 1e-6 * s ? "same" : "DIFFERENT")
    ratio = tc > 0 ? tz / tc : 0
    printf "%-10s %18.8g %18.8g %10.4f %10.4f %7.2f  %s\n", n, oz, oc, tz, tc, ratio, check
  }'
done
exit $status
