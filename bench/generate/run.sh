#!/usr/bin/env bash
# Builds an n x n transportation model (n^2 variables, 2n constraints, its data written
# out in full) as a KESMO command script and, beside it, the same model in GNU MathProg,
# runs each through the whole road (reading, generating, solving) with kesmo and with
# glpsol, and prints the times, peak memories, objective values and ratios, for kesmo on
# 1 thread and on all threads.
#
#   bench/generate/run.sh N        (100 <= N <= 2000)
#
# Environment: BUILD_DIR (default build-bench). Needs glpsol and /usr/bin/time:
# scripts/install-bench-deps.sh.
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
need_tools
build_kesmo "$BUILD_DIR"
kesmo=$(realpath "$BUILD_DIR/kesmo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

objective() { sed -n 's/.*OBJ=\([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }

mathprog_transport "$N" >"$work/transport.mod"
read -r gs gm < <(timed "$work/glpsol.txt" glpsol --math "$work/transport.mod")
gobj=$(objective "$work/glpsol.txt")

echo "transport ${N}x${N}: $((N * N)) variables, $((2 * N)) constraints"
printf "%12s %10s %10s %10s %14s %14s %10s %16s %16s\n" threads kesmo_s glpsol_s time_ratio \
  kesmo_kb glpsol_kb mem_ratio kesmo_obj glpsol_obj
for threads in 1 0; do
  kesmo_transport "$N" "$threads" >"$work/transport.ktf"
  read -r ks km < <(cd "$work" && timed kesmo.txt "$kesmo" transport.ktf)
  tlabel=$([ "$threads" = 1 ] && echo 1 || echo "all($(nproc))")
  printf "%12s %10s %10s %10s %14s %14s %10s %16s %16s\n" "$tlabel" "$ks" "$gs" \
    "$(ratio "$ks" "$gs")" "$km" "$gm" "$(ratio "$km" "$gm")" \
    "$(objective "$work/kesmo.txt")" "${gobj:-none}"
done
