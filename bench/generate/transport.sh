#!/usr/bin/env bash
# Builds an n x n transportation model (n^2 variables, 2n constraints, its data written
# out in full) as a KESMO command script and, beside it, the same model in GNU MathProg,
# generates each without solving it (kesmo: the model statistics of the generated model;
# glpsol --check), and prints the times, peak memories and ratios, for kesmo on 1 thread
# and on all threads. Both programs must report the same numbers of variables and
# constraints, or the script fails.
#
#   bench/generate/transport.sh N    (100 <= N <= 2000; also bench/generate/run.sh N)
#
# speedup is glpsol's time over kesmo's, mem_ratio kesmo's peak memory over glpsol's; the
# goal at N = 1000 is a speedup of at least 10 on all threads and a mem_ratio below 0.40.
#
# Environment: BUILD_DIR (default build-bench); REPEAT (default 1) runs each program that
# many times and keeps the shortest time (and the largest memory), for a shared machine.
# Needs glpsol and /usr/bin/time: scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/models.sh
source bench/lib/models.sh

N=${1:-}
if ! [[ "$N" =~ ^[0-9]+$ ]] || [ "$N" -lt 100 ] || [ "$N" -gt 2000 ]; then
  echo "usage: $0 N   (N from 100 to 2000)" >&2
  exit 2
fi
BUILD_DIR=${BUILD_DIR:-build-bench}
REPEAT=${REPEAT:-1}
if ! [[ "$REPEAT" =~ ^[1-9][0-9]*$ ]]; then
  echo "REPEAT must be a positive whole number" >&2
  exit 2
fi
need_tools
build_kesmo "$BUILD_DIR"
kesmo=$(realpath "$BUILD_DIR/kesmo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

vars=$((N * N))
rows=$((2 * N))
mathprog_transport "$N" >"$work/transport.mod"
read -r gs gm < <(best_of "$work/glpsol.txt" glpsol --check --math "$work/transport.mod")
gcols=$(sed -n 's/^Number of columns *= *\([0-9]*\).*/\1/p' "$work/glpsol.txt")
grows=$(sed -n 's/^Number of rows *= *\([0-9]*\).*/\1/p' "$work/glpsol.txt")
status=0
if [ "${gcols:-}" != "$vars" ] || [ "${grows:-}" != "$((rows + 1))" ]; then
  echo "glpsol generated ${gcols:-?} columns and ${grows:-?} rows, expected $vars and $((rows + 1))" >&2
  status=1
fi
(cd "$work" && kesmo_pool_for "$kesmo" "$N")

echo "transport ${N}x${N}: $vars variables, $rows constraints (generation only)"
printf "%12s %10s %10s %10s %14s %14s %10s\n" threads kesmo_s glpsol_s speedup \
  kesmo_kb glpsol_kb mem_ratio
for threads in 1 0; do
  kesmo_transport "$N" "$threads" stats >"$work/transport.ktf"
  read -r ks km < <(cd "$work" && best_of kesmo.txt "$kesmo" transport.ktf)
  kvars=$(sed -n 's/.*Vars= *\([0-9]*\).*/\1/p' "$work/kesmo.txt" | head -1)
  krows=$(sed -n 's/.*Rows= *\([0-9]*\).*/\1/p' "$work/kesmo.txt" | head -1)
  # The statistics count the objective among the rows.
  if [ "${kvars:-}" != "$vars" ] || [ "${krows:-}" != "$((rows + 1))" ]; then
    echo "kesmo generated ${kvars:-?} variables and ${krows:-?} rows, expected $vars and $((rows + 1))" >&2
    tail -20 "$work/kesmo.txt" >&2
    status=1
  fi
  tlabel=$([ "$threads" = 1 ] && echo 1 || echo "all($(nproc))")
  printf "%12s %10s %10s %10s %14s %14s %10s\n" "$tlabel" "$ks" "$gs" \
    "$(ratio "$gs" "$ks")" "$km" "$gm" "$(ratio "$km" "$gm")"
done
exit "$status"
