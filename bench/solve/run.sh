#!/usr/bin/env bash
# Times kesmo's whole run (reading the script, generating, solving and writing the solution)
# beside the solver programs on the same models, and prints one table of medians and their
# ratios:
#   - the clp program (LP) or the cbc program (MILP) on the MPS file kesmo writes for the
#     same model (`clp FILE -solve -quit`, `cbc FILE -solve -quit`: reading and solving);
#   - glpsol on the same model and data in GNU MathProg (generating and solving);
#   - PuLP + cbc on each shape of the generation suite (bench/solve/pulp_solve.py: the model
#     built in PuLP by bench/generate/pulp_shapes.py, solved by the cbc program through
#     PuLP's COIN_CMD and read back).
# Models: the n x n transportation LP of bench/generate at three sizes, a fixed-charge
# facility-location MILP, and a family with n nonlinear rows (max sum x(i) subject to
# log(1 + x(i)) <= a(i) / 4, whose optimum sum(exp(a(i) / 4) - 1) is worked out here), at
# n = 10^3, 10^4 and 10^5, whose growth is printed after the table (1.00 is linear).
# The import case (import:N) reads the MPS file kesmo writes for the n x n transportation
# model back with RMPS and solves it with GO, beside the clp program on the same file; the
# growth of its time per nonzero from one size to the next is printed after the table.
# The generation suite's shapes (bench/lib/shapes.sh) at their middle size (shape:NAME) are
# solved the same way, beside the clp program on the MPS file kesmo writes and glpsol on the
# shape's MathProg model; the suite's nonlinear shape is the nonlinear family above. The
# CoinUtils sample models (sample:NAME) are read with RMPS and solved with GO, beside the
# clp program (the cbc program for a model with integer markers) and glpsol on the same
# file. The objectives must agree to 1e-6 relative, or the script fails.
#
#   bench/solve/run.sh [MODEL...]
#
# MODEL is transport:N, facility:MxN, nonlinear:N, import:N, shape:NAME or sample:NAME
# (default: transport:300 transport:1000 transport:2000 facility:40x150 nonlinear:1000
# nonlinear:10000 nonlinear:100000 import:300 import:1000, the shapes transport, expr, plan,
# sparse, families and file, and the samples afiro, brandy, e226, exmip1, finnis, lseu, p0033,
# p0201 and p0548).
#
# Environment: REPEAT (default 3) runs of each program, of which the medians are shown;
# THREADS (default 1), kesmo's NTHRDS setting (0: all threads); GLPSOL_MAX (default 1000),
# the largest transportation model given to glpsol (it takes minutes beyond); BUILD_DIR
# (default build-bench); GLPSOL_SECONDS (default 300), glpsol's time limit on a shape (its
# objective is not compared when it stops there); SAMPLES (default /usr/share/coin/Data/Sample).
# Needs clp, cbc, glpsol, python3-pulp and /usr/bin/time: scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/models.sh
source bench/lib/models.sh
# shellcheck source=../lib/shapes.sh
source bench/lib/shapes.sh

REPEAT=${REPEAT:-3}
THREADS=${THREADS:-1}
GLPSOL_MAX=${GLPSOL_MAX:-1000}
BUILD_DIR=${BUILD_DIR:-build-bench}
GLPSOL_SECONDS=${GLPSOL_SECONDS:-300}
SAMPLES=${SAMPLES:-/usr/share/coin/Data/Sample}
if ! [[ "$REPEAT" =~ ^[1-9][0-9]*$ ]]; then
  echo "REPEAT must be a positive whole number" >&2
  exit 2
fi
models=("$@")
[ ${#models[@]} -gt 0 ] || models=(transport:300 transport:1000 transport:2000 facility:40x150
                                   nonlinear:1000 nonlinear:10000 nonlinear:100000
                                   import:300 import:1000
                                   shape:transport shape:expr shape:plan shape:sparse
                                   shape:families shape:file
                                   sample:afiro sample:brandy sample:e226 sample:exmip1 sample:finnis
                                   sample:lseu sample:p0033 sample:p0201 sample:p0548)
need_tools
for tool in clp cbc; do
  command -v "$tool" >/dev/null || { echo "$tool not found: run scripts/install-bench-deps.sh" >&2; exit 1; }
done
if [[ " ${models[*]} " == *" shape:"* ]]; then
  /usr/bin/python3 -c 'import pulp' 2>/dev/null ||
    { echo "PuLP not found for /usr/bin/python3: run scripts/install-bench-deps.sh" >&2; exit 1; }
fi
pulp_solve=$(realpath bench/solve/pulp_solve.py)
build_kesmo "$BUILD_DIR"
kesmo=$(realpath "$BUILD_DIR/kesmo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The kesmo script of a model: with mode solve it solves the model, writes the solution's
# positive values and then the objective with all its digits; with mode mps it writes the
# model's MPS file model.mps instead and stops.
with_mode() {  # mode: turns the solving script into the one asked for
  if [ "$1" = mps ]; then
    sed "s/^ @SOLVE(\([A-Z]*\));/ @SMPS('model.mps', \1);\n @STOP('written');/"
  else
    cat
  fi
}

transport_script() {  # n mode
  kesmo_transport "$1" "$THREADS" |
    sed "s/^ @WRITE('STATUS='/ @WRITEFOR(R(I, J) | X(I, J) #GT# 0: 'FLOW ', I, ' ', J, ' ', X(I, J), @NEWLINE(1));\n&/" |
    with_mode "$2"
}

facility_script() {  # m n mode
  kesmo_facility "$1" "$2" "$THREADS" |
    sed "s/^ @WRITE('STATUS='/ @WRITEFOR(F(I) | OPEN(I) #GT# 0.5: 'OPEN ', I, @NEWLINE(1));\n @WRITEFOR(L(I, J) | X(I, J) #GT# 0: 'FLOW ', I, ' ', J, ' ', X(I, J), @NEWLINE(1));\n&/" |
    with_mode "$3"
}

# A shape of the generation suite solved: its statistics become the solve, which the
# solution summary (with the objective) follows.
shape_script() {  # name n mode
  kesmo_shape "$1" "$2" "$THREADS" |
    sed "s/^SET TERSEO 2/SET TERSEO 1/; s/^ @STATS(M);/ @SOLVE(M);/; /^ @STOP('generated');/d" |
    with_mode "$3"
}

nonlinear_data() {  # n
  awk -v n="$1" 'BEGIN { printf "A ="; for (i = 1; i <= n; i++) printf " %d%s", 1 + i % 7, (i % 20 == 0) ? "\n" : ""; print ";" }'
}

nonlinear_script() {  # n
  echo "SET TERSEO 2"
  echo "SET NTHRDS $THREADS"
  echo "MODEL:"
  echo "SETS:"
  echo "S /1..$1/: A, X;"
  echo "ENDSETS"
  echo "DATA:"
  nonlinear_data "$1"
  echo "ENDDATA"
  echo "SUBMODEL NL:"
  echo "MAX = @SUM(S(I): X(I));"
  echo "@FOR(S(I): @LOG(1 + X(I)) <= A(I) / 4);"
  echo "ENDSUBMODEL"
  echo "CALC:"
  echo " @SOLVE(NL);"
  echo " @WRITEFOR(S(I): 'X ', I, ' ', X(I), @NEWLINE(1));"
  echo " @WRITE('STATUS=', @STATUS(), ' OBJ=', @FORMAT(@SUM(S(I): X(I)), '.6f'), @NEWLINE(1));"
  echo " @STOP('solved');"
  echo "ENDCALC"
  echo "END"
  echo "GO"
  echo "QUIT"
}

nonlinear_optimum() {  # n
  awk -v n="$1" 'BEGIN { s = 0; for (i = 1; i <= n; i++) s += exp((1 + i % 7) / 4) - 1; printf "%.6f\n", s }'
}

# REPEAT runs of a command under /usr/bin/time (in the current folder), the last output in
# $1: prints "median-seconds median-kilobytes".
medians() {  # output-file command...
  local i s m times=() mems=()
  for ((i = 0; i < REPEAT; i++)); do
    read -r s m < <(timed "$@") || return 1
    times+=("$s")
    mems+=("$m")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%s ", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  printf '%s\n' "${mems[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%d\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

kesmo_objective() { sed -n 's/.*OBJ=\([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }
import_objective() { sed -n 's/^ *Objective value: *\([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }
clp_objective() { sed -n 's/^Optimal - objective value \([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }
cbc_objective() { sed -n 's/^Objective value: *\([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }
glpsol_report_objective() { sed -n 's/^Objective: .* = *\([-0-9.eE+]*\) .*/\1/p' "$1" | tail -1; }

# An objective, or "infeasible" when the program's output says the model has no feasible
# point (a shape at its middle size may have none).
objective_or_infeasible() {  # objective output-file
  # glpsol gives an objective value also for a model without a feasible point.
  if grep -qiE "no feasible solution|primal infeasible|problem is infeasible|no primal feasible|^Status: +INFEASIBLE" "$2"; then
    echo infeasible
  else
    echo "$1"
  fi
}

agrees() {  # a b
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a == "" || b == "") { print "no"; exit }
    if (a == "infeasible" || b == "infeasible") { print (a == b) ? "yes" : "no"; exit }
    d = a - b; if (d < 0) d = -d; s = (b < 0) ? -b : b; if (s < 1) s = 1
    print (d / s <= 1e-6) ? "yes" : "no" }'
}

mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

status=0
declare -A nonlinear_seconds=()
declare -A import_seconds=()
fmt="%-20s %9s %9s  %-6s %9s %9s %7s %9s %9s %7s %9s %9s %7s  %-16s %s\n"
printf "$fmt" model kesmo_s kesmo_MiB peer peer_s peer_MiB ratio glpsol_s glpsol_MiB ratio \
  pulp_s pulp_MiB ratio objective agree
for spec in "${models[@]}"; do
  kind=${spec%%:*}
  size=${spec#*:}
  dir="$work/${kind}_$size"
  mkdir -p "$dir"
  case "$kind" in
    transport)
      label="transport ${size}x${size}"
      (cd "$dir" && kesmo_pool_for "$kesmo" "$size")
      transport_script "$size" solve >"$dir/solve.ktf"
      transport_script "$size" mps >"$dir/mps.ktf"
      peer=clp
      [ "$size" -le "$GLPSOL_MAX" ] && mathprog_transport "$size" >"$dir/model.mod"
      ;;
    facility)
      m=${size%x*}
      n=${size#*x}
      label="facility ${m}x${n}"
      facility_script "$m" "$n" solve >"$dir/solve.ktf"
      facility_script "$m" "$n" mps >"$dir/mps.ktf"
      peer=cbc
      mathprog_facility "$m" "$n" >"$dir/model.mod"
      ;;
    import)
      # The model file comes first: the run timed is reading it back and solving it.
      label="import ${size}x${size}"
      (cd "$dir" && kesmo_pool_for "$kesmo" "$size")
      transport_script "$size" mps >"$dir/mps.ktf"
      (cd "$dir" && "$kesmo" mps.ktf >mps.txt 2>&1) || true
      printf 'SET TERSEO 1\nRMPS model.mps\nGO\nQUIT\n' >"$dir/solve.ktf"
      peer=clp
      ;;
    shape)
      n=$(shape_size "$size" medium)
      label="$size $n"
      (cd "$dir" && kesmo_pool_for "$kesmo" 1000 && shape_script "$size" "$n" solve >solve.ktf &&
        shape_script "$size" "$n" mps >mps.ktf)
      # Its pipes stop reading early (the file shape's): the broken pipe is no failure.
      (cd "$dir" && { mathprog_shape "$size" "$n" || true; } >model.mod)
      peer=clp
      ;;
    sample)
      label="sample $size"
      file="$SAMPLES/$size.mps"
      [ -f "$file" ] || { echo "no sample model $file" >&2; status=1; continue; }
      cp "$file" "$dir/model.mps"
      printf 'SET TERSEO 1\nRMPS model.mps\nGO\nQUIT\n' >"$dir/solve.ktf"
      peer=clp
      grep -q "'MARKER'" "$file" && peer=cbc
      ;;
    nonlinear)
      label="nonlinear $size"
      nonlinear_script "$size" >"$dir/solve.ktf"
      peer=exact
      ;;
    *)
      echo "unknown model $spec" >&2
      status=1
      continue
      ;;
  esac

  # The names patched for the language (message 179), a model without a feasible point
  # (message 81) or a script's own @STOP (message 258) make the exit status 1.
  read -r ks km < <(cd "$dir" && medians kesmo.txt sh -c '"$1" "$2"; [ $? -le 1 ]' sh "$kesmo" solve.ktf)
  if [ "$kind" = import ] || [ "$kind" = shape ] || [ "$kind" = sample ]; then
    kobj=$(objective_or_infeasible "$(import_objective "$dir/kesmo.txt")" "$dir/kesmo.txt")
    [ "$kind" = import ] && import_seconds[$size]=$ks
  else
    kobj=$(kesmo_objective "$dir/kesmo.txt")
  fi
  ps="-" pm="-" pratio="-" gs="-" gm="-" gratio="-" gobj="" us="-" um="-" uratio="-" uobj=""
  if [ "$peer" = exact ]; then
    pobj=$(nonlinear_optimum "$size")
    nonlinear_seconds[$size]=$ks
  else
    [ -s "$dir/model.mps" ] || (cd "$dir" && "$kesmo" mps.ktf >mps.txt 2>&1) || true
    if [ ! -s "$dir/model.mps" ]; then
      echo "$label: kesmo wrote no MPS file" >&2
      tail -20 "$dir/mps.txt" >&2
      status=1
      continue
    fi
    read -r ps pm < <(cd "$dir" && medians peer.txt "$peer" model.mps -solve -quit)
    pobj=$(objective_or_infeasible "$("${peer}_objective" "$dir/peer.txt")" "$dir/peer.txt")
    pratio=$(ratio "$ks" "$ps")
    pm=$(mib "$pm")
  fi
  agree=$(agrees "$kobj" "$pobj")
  if [ "$kind" = shape ] || [ "$kind" = sample ]; then
    # glpsol's own report gives the objective; a shape's model in MathProg, a sample's file.
    if [ "$kind" = shape ]; then
      glpsol_input=(--math model.mod)
      [ -f "$dir/data.dat" ] && glpsol_input+=(--data data.dat)
    else
      glpsol_input=(--mps model.mps)
    fi
    if read -r gs gm < <(cd "$dir" && medians glpsol.txt glpsol --tmlim "$GLPSOL_SECONDS" \
                           "${glpsol_input[@]}" -o /dev/stdout); then
      gobj=$(objective_or_infeasible "$(glpsol_report_objective "$dir/glpsol.txt")" "$dir/glpsol.txt")
      if grep -q "TIME LIMIT EXCEEDED" "$dir/glpsol.txt"; then
        gobj="" gs="-" gm="-"
      else
        if [ "$(agrees "$kobj" "$gobj")" != yes ]; then
          # glpsol takes the right-hand side of a sample's objective row with the other
          # sign than the COIN-OR readers (e226): there the clp or cbc program decides.
          if [ "$kind" = sample ]; then
            echo "  $label: glpsol's objective $gobj (objective constant read otherwise)" >&2
          else
            agree=no
          fi
        fi
        gratio=$(ratio "$ks" "$gs")
        gm=$(mib "$gm")
      fi
    fi
  fi
  if [ "$kind" = shape ]; then
    # The same shape built and solved through PuLP (the file shape reads cost.txt here).
    if read -r us um < <(cd "$dir" && medians pulp.txt /usr/bin/python3 "$pulp_solve" "$size" "$n"); then
      uobj=$(sed -n "s/^OBJ=//p" "$dir/pulp.txt" | tail -1)
      [ "$(agrees "$kobj" "$uobj")" = yes ] || agree=no
      uratio=$(ratio "$ks" "$us")
      um=$(mib "$um")
    else
      agree=no
    fi
  elif [ -f "$dir/model.mod" ]; then
    read -r gs gm < <(cd "$dir" && medians glpsol.txt glpsol --math model.mod)
    gobj=$(kesmo_objective "$dir/glpsol.txt")
    [ "$(agrees "$kobj" "$gobj")" = yes ] || agree=no
    gratio=$(ratio "$ks" "$gs")
    gm=$(mib "$gm")
  fi
  [ "$agree" = yes ] || status=1
  printf "$fmt" "$label" "$ks" "$(mib "$km")" "$peer" "$ps" "$pm" "$pratio" "$gs" "$gm" "$gratio" \
    "$us" "$um" "$uratio" "${kobj:-none}" "$agree"
  [ "$agree" = yes ] ||
    echo "  objectives: kesmo ${kobj:-none}, $peer ${pobj:-none}${gobj:+, glpsol $gobj}${uobj:+, PuLP $uobj}" >&2
done
echo "ratio: kesmo's median time over the other program's (PuLP + cbc: on the shapes only)."

# Time per row of the nonlinear family against the size before it.
prev=""
for n in $(printf '%s\n' "${!nonlinear_seconds[@]}" | sort -n); do
  if [ -n "$prev" ]; then
    awk -v n="$n" -v p="$prev" -v a="${nonlinear_seconds[$n]}" -v b="${nonlinear_seconds[$prev]}" 'BEGIN {
      if (b > 0) printf "nonlinear growth %d -> %d rows: time per row x %.2f (1.00 is linear)\n", p, n, (a / n) / (b / p) }'
  fi
  prev=$n
done
# Time per nonzero of the import against the size before it (3 n^2 nonzeros).
prev=""
for n in $(printf '%s\n' "${!import_seconds[@]}" | sort -n); do
  if [ -n "$prev" ]; then
    awk -v n="$n" -v p="$prev" -v a="${import_seconds[$n]}" -v b="${import_seconds[$prev]}" 'BEGIN {
      if (b > 0) printf "import growth %dx%d -> %dx%d: time per nonzero x %.2f (1.00 is linear)\n", p, p, n, n, (a / (n * n)) / (b / (p * p)) }'
  fi
  prev=$n
done
[ "$status" -eq 0 ] || echo "objective values disagree, or a run failed" >&2
exit "$status"
