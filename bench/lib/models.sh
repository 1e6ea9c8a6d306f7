# Shared by the benchmark scripts: writes an n x n transportation model and a small
# fixed-charge facility MILP, each with the same data as a KESMO command script and as a
# GNU MathProg model, and runs a command under /usr/bin/time -v. Sourced, not run.

# Deterministic data so that both programs see the same numbers on every run: every
# supply (100..149) exceeds every demand (50..89), so the model is always feasible.
transport_data() {  # n kind(kesmo|mathprog)
  awk -v n="$1" -v kind="$2" 'BEGIN {
    if (kind == "kesmo") {
      printf "SUP ="; for (i = 1; i <= n; i++) printf " %d%s", 100 + (i * 37) % 50, (i % 20 == 0) ? "\n" : ""; print ";"
      printf "DEM ="; for (j = 1; j <= n; j++) printf " %d%s", 50 + (j * 53) % 40, (j % 20 == 0) ? "\n" : ""; print ";"
      print "C ="
      for (i = 1; i <= n; i++) {
        # Short lines: a long input line is more than the command reader takes.
        for (j = 1; j <= n; j++)
          printf " %d%s", 1 + (i * 31 + j * 17 + i * j) % 100, (j % 20 == 0 && j < n) ? "\n" : ""
        printf (i == n) ? ";\n" : "\n"
      }
    } else {
      print "param sup :="; for (i = 1; i <= n; i++) printf " %d %d", i, 100 + (i * 37) % 50; print ";"
      print "param dem :="; for (j = 1; j <= n; j++) printf " %d %d", j, 50 + (j * 53) % 40; print ";"
      print "param c :="
      for (i = 1; i <= n; i++) for (j = 1; j <= n; j++)
        printf " %d %d %d%s", i, j, 1 + (i * 31 + j * 17 + i * j) % 100, (j == n) ? "\n" : ""
      print ";"
    }
  }'
}

# The KESMO script: threads is the NTHRDS setting (1, or 0 for all threads). With mode
# solve (the default) it solves the model and writes the objective with all its digits;
# with mode stats it only generates the model and prints the model statistics.
kesmo_transport() {  # n threads [mode]
  local n=$1 threads=$2 mode=${3:-solve}
  echo "SET TERSEO 2"
  echo "SET NTHRDS $threads"
  echo "MODEL:"
  echo "SETS:"
  echo "S /1..$n/: SUP;"
  echo "D /1..$n/: DEM;"
  echo "R(S, D): C, X;"
  echo "ENDSETS"
  echo "DATA:"
  transport_data "$n" kesmo
  echo "ENDDATA"
  echo "SUBMODEL TP:"
  echo "MIN = @SUM(R: C * X);"
  echo "@FOR(D(J): @SUM(S(I): X(I, J)) >= DEM(J));"
  echo "@FOR(S(I): @SUM(D(J): X(I, J)) <= SUP(I));"
  echo "ENDSUBMODEL"
  echo "CALC:"
  if [ "$mode" = stats ]; then
    # The stop keeps GO from generating and solving the rest of the model (no rows, but
    # every variable) after the statistics.
    echo " @STATS(TP);"
    echo " @STOP('generated');"
  else
    echo " @SOLVE(TP);"
    echo " @WRITE('STATUS=', @STATUS(), ' OBJ=', @FORMAT(@SUM(R: C * X), '.6f'), @NEWLINE(1));"
  fi
  echo "ENDCALC"
  echo "END"
  echo "GO"
  echo "QUIT"
}

# A configuration file in the current folder whose pool is large enough for an n x n
# transportation model (the default pool holds a few hundred thousand variables). Pool
# pages that generation never touches cost no memory.
kesmo_pool_for() {  # kesmo n
  local mb=$(( $2 * $2 / 250 ))
  [ "$mb" -ge 64 ] || mb=64
  printf 'SET TERSEO 2\nSET MXMEMB %d\nFREEZE\nQUIT\n' "$mb" | "$1" >/dev/null
}

mathprog_transport() {  # n
  cat <<'MOD'
param n integer > 0;
set S := 1..n;
set D := 1..n;
param sup{S};
param dem{D};
param c{S, D};
var x{S, D} >= 0;
minimize cost: sum{i in S, j in D} c[i, j] * x[i, j];
s.t. demand{j in D}: sum{i in S} x[i, j] >= dem[j];
s.t. supply{i in S}: sum{j in D} x[i, j] <= sup[i];
solve;
printf "OBJ=%.6f\n", cost;
data;
MOD
  echo "param n := $1;"
  transport_data "$1" mathprog
  echo "end;"
}

# Runs a command under /usr/bin/time -v, its output into $2; prints "seconds kilobytes".
timed() {  # output-file command...
  local out=$1 tv t0 t1
  shift
  tv=$(mktemp)
  # The scripts end on @STOP, whose message makes kesmo exit with 1: a run that reached
  # it did what was timed. The wall time is read to the microsecond (time(1) gives
  # hundredths, too coarse for the ratios of runs of a tenth of a second).
  t0=$(date +%s%N)
  /usr/bin/time -v -o "$tv" "$@" >"$out" 2>&1 || grep -q "STOP statement encountered" "$out" ||
    { echo "failed: $*" >&2; tail -20 "$out" >&2; rm -f "$tv"; return 1; }
  t1=$(date +%s%N)
  awk -F': ' -v ns=$((t1 - t0)) '/Maximum resident set size/ { m = $2 }
              END { printf "%.3f %d\n", ns / 1e9, m }' "$tv"
  rm -f "$tv"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

need_tools() {
  command -v glpsol >/dev/null || { echo "glpsol not found: run scripts/install-bench-deps.sh" >&2; exit 1; }
  [ -x /usr/bin/time ] || { echo "/usr/bin/time not found: run scripts/install-bench-deps.sh" >&2; exit 1; }
}

# A build folder that exists keeps its own options (a developer's, with the tests); a new
# one is configured for the benchmarks alone.
build_kesmo() {  # build-dir
  if [ -f "$1/CMakeCache.txt" ]; then
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release >/dev/null
  else
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESMO_TESTS=OFF >/dev/null
  fi
  cmake --build "$1" --target kesmo >/dev/null
}

# The MILP: open some of m facilities (each with a fixed cost and a capacity) and serve
# n customers from the open ones at the least total cost.
facility_data() {  # m n kind(kesmo|mathprog)
  awk -v m="$1" -v n="$2" -v kind="$3" 'BEGIN {
    if (kind == "kesmo") {
      printf "FIX ="; for (i = 1; i <= m; i++) printf " %d", 400 + (i * 71) % 300; print ";"
      printf "CAP ="; for (i = 1; i <= m; i++) printf " %d", 300 + (i * 43) % 200; print ";"
      printf "DEM ="; for (j = 1; j <= n; j++) printf " %d%s", 20 + (j * 29) % 40, (j % 20 == 0) ? "\n" : ""; print ";"
      print "C ="
      for (i = 1; i <= m; i++) {
        for (j = 1; j <= n; j++)
          printf " %d%s", 1 + (i * 13 + j * 7 + i * j) % 30, (j % 20 == 0 && j < n) ? "\n" : ""
        printf (i == m) ? ";\n" : "\n"
      }
    } else {
      print "param fix :="; for (i = 1; i <= m; i++) printf " %d %d", i, 400 + (i * 71) % 300; print ";"
      print "param cap :="; for (i = 1; i <= m; i++) printf " %d %d", i, 300 + (i * 43) % 200; print ";"
      print "param dem :="; for (j = 1; j <= n; j++) printf " %d %d", j, 20 + (j * 29) % 40; print ";"
      print "param c :="
      for (i = 1; i <= m; i++) for (j = 1; j <= n; j++)
        printf " %d %d %d%s", i, j, 1 + (i * 13 + j * 7 + i * j) % 30, (j == n) ? "\n" : ""
      print ";"
    }
  }'
}

kesmo_facility() {  # m n threads
  echo "SET TERSEO 2"
  echo "SET NTHRDS $3"
  echo "MODEL:"
  echo "SETS:"
  echo "F /1..$1/: FIX, CAP, OPEN;"
  echo "K /1..$2/: DEM;"
  echo "L(F, K): C, X;"
  echo "ENDSETS"
  echo "DATA:"
  facility_data "$1" "$2" kesmo
  echo "ENDDATA"
  echo "SUBMODEL FL:"
  echo "MIN = @SUM(F(I): FIX(I) * OPEN(I)) + @SUM(L: C * X);"
  echo "@FOR(K(J): @SUM(F(I): X(I, J)) >= DEM(J));"
  echo "@FOR(F(I): @SUM(K(J): X(I, J)) <= CAP(I) * OPEN(I));"
  echo "@FOR(F(I): @BIN(OPEN(I)));"
  echo "ENDSUBMODEL"
  echo "CALC:"
  echo " @SOLVE(FL);"
  echo " @WRITE('STATUS=', @STATUS(), ' OBJ=',"
  echo "   @FORMAT(@SUM(F(I): FIX(I) * OPEN(I)) + @SUM(L: C * X), '.6f'), @NEWLINE(1));"
  echo "ENDCALC"
  echo "END"
  echo "GO"
  echo "QUIT"
}

mathprog_facility() {  # m n
  cat <<'MOD'
param m integer > 0;
param n integer > 0;
set F := 1..m;
set K := 1..n;
param fix{F};
param cap{F};
param dem{K};
param c{F, K};
var open{F} binary;
var x{F, K} >= 0;
minimize cost: sum{i in F} fix[i] * open[i] + sum{i in F, j in K} c[i, j] * x[i, j];
s.t. demand{j in K}: sum{i in F} x[i, j] >= dem[j];
s.t. capacity{i in F}: sum{j in K} x[i, j] <= cap[i] * open[i];
solve;
printf "OBJ=%.6f\n", cost;
data;
MOD
  echo "param m := $1;"
  echo "param n := $2;"
  facility_data "$1" "$2" mathprog
  echo "end;"
}

# timed, REPEAT times (the caller sets REPEAT): the shortest time and the largest memory.
best_of() {  # output-file command...
  local i s m bs="" bm=0
  for ((i = 0; i < REPEAT; i++)); do
    read -r s m < <(timed "$@") || true
    [ -n "${m:-}" ] || return 1
    if [ -z "$bs" ] || awk -v a="$s" -v b="$bs" 'BEGIN { exit !(a < b) }'; then bs=$s; fi
    [ "$m" -gt "$bm" ] && bm=$m
  done
  echo "$bs $bm"
}
