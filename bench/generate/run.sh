#!/usr/bin/env bash
# The generation suite: models of several shapes (bench/lib/shapes.sh), each generated
# without solving by kesmo (on 1 thread and on all threads), by glpsol --check on the same
# model in GNU MathProg, and by PuLP building it and writing its MPS file
# (bench/generate/pulp_shapes.py), at three sizes, each about twice the one before. Prints
# one table: the size of the generated model, each program's time and peak memory, and
# the ratios. The three programs must give the same numbers of rows, columns and nonzeros
# (objective row included), or the script fails.
#
#   bench/generate/run.sh                  every shape at every size in SIZES
#   bench/generate/run.sh SHAPE[:SIZE]...  SIZE small, medium, large or a number
#   bench/generate/run.sh N                the n x n transportation model alone, as before
#                                          (bench/generate/transport.sh)
#
# Shapes: transport expr plan sparse families nonlinear file. The nonlinear shape has no
# peer (glpsol and PuLP take no nonlinear rows): its ratio is kesmo's one-thread time over
# its all-thread time. The sparse shape loops a derived set with a bound index; its counts
# agree only once that loop visits the bound index's members alone.
#
# Columns: k1 and kN kesmo on 1 and on all threads, glp glpsol, pulp PuLP (seconds and
# MiB); glp/kN and glp/k1 glpsol's time over kesmo's (the goal is 10 and 4); k1/kN the
# threads' gain; mem kesmo's peak memory on all threads over glpsol's (the goal is 0.40);
# pulp/kN PuLP's time over kesmo's; growth kesmo's all-thread time per nonzero against the
# size before (1.00 is linear).
#
# Environment: SIZES (default "small medium large"); REPEAT (default 1) runs of each
# program, of which the shortest time and the largest memory are kept; BUILD_DIR (default
# build-bench). Needs glpsol, python3-pulp and /usr/bin/time: scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -eq 1 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  exec bench/generate/transport.sh "$1"
fi
# shellcheck source=../lib/models.sh
source bench/lib/models.sh
# shellcheck source=../lib/shapes.sh
source bench/lib/shapes.sh

BUILD_DIR=${BUILD_DIR:-build-bench}
REPEAT=${REPEAT:-1}
SIZES=${SIZES:-small medium large}
if ! [[ "$REPEAT" =~ ^[1-9][0-9]*$ ]]; then
  echo "REPEAT must be a positive whole number" >&2
  exit 2
fi
runs=()
if [ $# -eq 0 ]; then
  for shape in $(shape_names); do
    for size in $SIZES; do runs+=("$shape:$size"); done
  done
else
  for spec in "$@"; do
    if [[ "$spec" == *:* ]]; then runs+=("$spec"); else for size in $SIZES; do runs+=("$spec:$size"); done; fi
  done
fi
need_tools
/usr/bin/python3 -c 'import pulp' 2>/dev/null ||
  { echo "PuLP not found for /usr/bin/python3: run scripts/install-bench-deps.sh" >&2; exit 1; }
build_kesmo "$BUILD_DIR"
pulp_shapes=$(realpath bench/generate/pulp_shapes.py)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The scripts end on @STOP, whose numbered message makes kesmo exit 1; a run that printed
# no statistics fails the count check instead.
kesmo="$work/kesmo"
printf '#!/bin/sh\n"%s" "$@"\nrc=$?\n[ "$rc" -eq 1 ] && exit 0\nexit "$rc"\n' \
  "$(realpath "$BUILD_DIR/kesmo")" >"$kesmo"
chmod +x "$kesmo"

# Rows (the objective among them), columns and nonzeros of an MPS file.
mps_counts() {  # file
  awk '/^ROWS/ { s = 1; next } /^COLUMNS/ { s = 2; next } /^(RHS|RANGES|BOUNDS|ENDATA)/ { s = 0 }
       s == 1 { r++ }
       s == 2 && $2 != "'\''MARKER'\''" { if ($1 != last) { c++; last = $1 } z += (NF - 1) / 2 }
       END { print r + 0, c + 0, z + 0 }' "$1"
}

# A pool large enough for the shape at size n; pages generation never touches cost no
# memory.
kesmo_pool() {  # shape n
  local est
  case "$1" in
    transport | expr | file) est=$((3 * $2 * $2)) ;;
    plan) est=$((230 * $2)) ;;
    sparse) est=$((3 * $2 * $2 / 10)) ;;
    families) est=$((200 * $2)) ;;
    nonlinear) est=$((40 * $2)) ;;
  esac
  local mb=$((est / 500))
  [ "$mb" -ge 64 ] || mb=64
  printf 'SET TERSEO 2\nSET MXMEMB %d\nFREEZE\nQUIT\n' "$mb" | "$kesmo" >/dev/null
}

mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# Until a loop over a derived set with a bound index visits that index's members alone,
# every row of the sparse shape holds every member, and its large sizes take minutes and
# gigabytes: a small model tells which loop this kesmo has.
bound_index_ok() {
  local d="$work/probe" z
  mkdir -p "$d"
  z=$(cd "$d" && kesmo_shape sparse 20 1 >probe.ktf && "$kesmo" probe.ktf 2>&1 |
      sed -n 's/.*Nonzeros= *\([0-9]*\).*/\1/p' | head -1)
  rm -rf "$d"
  # 40 columns, each in the objective, one row and one column row; 40 right-hand sides.
  [ "${z:-}" = 160 ]
}
sparse_ok=""

status=0
declare -A per_nonzero=()
fmt="%-10s %7s %8s %8s %9s %7s %7s %7s %7s %6s %6s %6s %6s %6s %6s %6s %5s %7s %6s %s\n"
printf "$fmt" shape size rows cols nonzeros k1_s kN_s glp_s pulp_s k1_MiB kN_MiB glp_MiB \
  pulp_MiB glp/kN glp/k1 k1/kN mem pulp/kN growth counts
for spec in "${runs[@]}"; do
  shape=${spec%%:*}
  size=${spec#*:}
  [[ "$size" =~ ^[0-9]+$ ]] || size=$(shape_size "$shape" "$size" 2>/dev/null || true)
  if ! [[ "${size:-}" =~ ^[0-9]+$ ]] || ! shape_names | grep -qw -- "$shape"; then
    echo "unknown shape or size: $spec" >&2
    status=1
    continue
  fi
  if [ "$shape" = sparse ]; then
    [ -n "$sparse_ok" ] || { bound_index_ok && sparse_ok=yes || sparse_ok=no; }
    if [ "$sparse_ok" = no ]; then
      echo "sparse $size: not run, this kesmo's loop with a bound index visits every member" >&2
      status=1
      continue
    fi
  fi
  dir="$work/${shape}_$size"
  mkdir -p "$dir"
  cd "$dir"
  kesmo_pool "$shape" "$size"
  k1="-" kN="-" m1="-" mN="-" kr="" kc="" kz=""
  for threads in 1 0; do
    kesmo_shape "$shape" "$size" "$threads" >kesmo.ktf
    read -r s m < <(best_of kesmo.txt "$kesmo" kesmo.ktf) || { status=1; continue; }
    if [ "$threads" = 1 ]; then k1=$s m1=$(mib "$m"); else kN=$s mN=$(mib "$m"); fi
    r=$(sed -n 's/.*Rows= *\([0-9]*\).*/\1/p' kesmo.txt | head -1)
    c=$(sed -n 's/.*Vars= *\([0-9]*\).*/\1/p' kesmo.txt | head -1)
    z=$(sed -n 's/.*Nonzeros= *\([0-9]*\).*/\1/p' kesmo.txt | head -1)
    # kesmo's linear statistics count the right-hand sides among the nonzeros; every
    # constraint of these models has one.
    [ -n "$z" ] && ! grep -q 'Nonl rows=' kesmo.txt && z=$((z - r + 1))
    if [ -z "$kr" ]; then kr=$r kc=$c kz=$z
    elif [ "$r $c $z" != "$kr $kc $kz" ]; then
      echo "$shape $size: kesmo's counts differ between 1 and all threads" >&2
      status=1
    fi
  done
  gs="-" gm="-" ps="-" pm="-" counts="kesmo"
  if mathprog_shape "$shape" "$size" >model.mod; then
    data=()
    [ -f data.dat ] && data=(-d data.dat)
    if read -r gs gm < <(best_of glpsol.txt glpsol --check -m model.mod "${data[@]}"); then
      gm=$(mib "$gm")
      g=$(awk -F= '/^Number of rows/ { r = $2 + 0 } /^Number of columns/ { c = $2 + 0 }
                   /^Number of non-zeros \(matrix\)/ { z = $2 + 0 } END { print r, c, z }' glpsol.txt)
    else
      status=1 g="failed"
    fi
    if read -r ps pm < <(best_of pulp.txt /usr/bin/python3 "$pulp_shapes" "$shape" "$size" model.mps); then
      pm=$(mib "$pm")
      p=$(mps_counts model.mps)
    else
      status=1 p="failed"
    fi
    if [ "$g" = "$kr $kc $kz" ] && [ "$p" = "$g" ]; then
      counts=same
    else
      counts=DIFFER
      status=1
      echo "$shape $size: rows, columns, nonzeros: kesmo $kr $kc $kz, glpsol $g, PuLP $p" >&2
    fi
  fi
  growth="-"
  if [ -n "${kz:-}" ] && [ "$kz" -gt 0 ] && [ "$kN" != "-" ]; then
    here=$(awk -v s="$kN" -v z="$kz" 'BEGIN { printf "%.6g", s / z }')
    if [ -n "${per_nonzero[$shape]:-}" ]; then growth=$(ratio "$here" "${per_nonzero[$shape]}"); fi
    per_nonzero[$shape]=$here
  fi
  if [ "$shape" = nonlinear ]; then gN="-" g1="-" memr="-" pr="-"
  else gN=$(ratio "$gs" "$kN") g1=$(ratio "$gs" "$k1") memr=$(ratio "$mN" "$gm") pr=$(ratio "$ps" "$kN"); fi
  printf "$fmt" "$shape" "$size" "${kr:--}" "${kc:--}" "${kz:--}" "$k1" "$kN" "$gs" "$ps" "$m1" "$mN" \
    "$gm" "$pm" "$gN" "$g1" "$(ratio "$k1" "$kN")" "$memr" "$pr" "$growth" "$counts"
  cd - >/dev/null
  rm -rf "$dir"
done
echo "kN: all $(nproc) threads; a ratio of - has no peer or no time below 0.01 s."
[ "$status" -eq 0 ] || echo "counts differ, or a run failed" >&2
exit "$status"
