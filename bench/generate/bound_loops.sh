#!/usr/bin/env bash
# A three-position conditional set summed in rows that bind two of its positions: the
# set T(A, B, C) keeps a third of the N x N x K combinations, and each of the N x N rows
# sums the members of T that agree with its two indices. Generates the model without
# solving it (kesmo: the model statistics; glpsol --check on the same model in GNU
# MathProg) and prints the times. Generation should take about the time of the model's
# nonzeros, not of N x N passes over T.
#
#   bench/generate/bound_loops.sh [N [K]]   (default N = 100, K = 80: 266,666 members)
#
# Environment: BUILD_DIR (default build-bench). Needs glpsol and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/models.sh
source bench/lib/models.sh

N=${1:-100}
K=${2:-80}
if ! [[ "$N" =~ ^[0-9]+$ && "$K" =~ ^[0-9]+$ ]] || [ "$N" -lt 2 ] || [ "$K" -lt 2 ]; then
  echo "usage: $0 [N [K]]   (whole numbers from 2)" >&2
  exit 2
fi
BUILD_DIR=${BUILD_DIR:-build-bench}
need_tools
build_kesmo "$BUILD_DIR"
kesmo=$(realpath "$BUILD_DIR/kesmo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/bound.mod" <<MOD
set A := 1..$N;
set B := 1..$N;
set C := 1..$K;
set T := {i in A, j in B, k in C: (i + 2 * j + k) mod 3 = 0};
var x{T} >= 0, <= 1;
maximize total: sum{(i, j, k) in T} x[i, j, k];
s.t. pair{i in A, j in B}: sum{k in C: (i + 2 * j + k) mod 3 = 0} x[i, j, k] <= 1;
end;
MOD
read -r gs gm < <(timed "$work/glpsol.txt" glpsol --check --math "$work/bound.mod")

(cd "$work" && printf 'SET TERSEO 2\nSET MXMEMB 512\nFREEZE\nQUIT\n' | "$kesmo" >/dev/null)
printf "%12s %10s %10s %14s %14s\n" threads kesmo_s glpsol_s kesmo_kb glpsol_kb
for threads in 1 0; do
  cat >"$work/bound.ktf" <<KTF
SET TERSEO 2
SET NTHRDS $threads
MODEL:
SETS:
A /1..$N/;
B /1..$N/;
C /1..$K/;
AB(A, B);
T(A, B, C) | @MOD(&1 + 2 * &2 + &3, 3) #EQ# 0: X;
ENDSETS
SUBMODEL M:
MAX = @SUM(T(I, J, K): X(I, J, K));
@FOR(AB(I, J): @SUM(T(I, J, K): X(I, J, K)) <= 1);
@FOR(T(I, J, K): @BND(0, X(I, J, K), 1));
ENDSUBMODEL
CALC:
 @STATS(M);
 @STOP('generated');
ENDCALC
END
GO
QUIT
KTF
  read -r ks km < <(cd "$work" && timed kesmo.txt "$kesmo" bound.ktf)
  grep -q "Nonzeros=" "$work/kesmo.txt" || { echo "kesmo generated no model" >&2; tail -20 "$work/kesmo.txt" >&2; exit 1; }
  tlabel=$([ "$threads" = 1 ] && echo 1 || echo "all($(nproc))")
  printf "%12s %10s %10s %14s %14s\n" "$tlabel" "$ks" "$gs" "$km" "$gm"
done
