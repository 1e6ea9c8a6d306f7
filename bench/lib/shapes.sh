# Shared by bench/generate: the models of the generation suite, each written as a KESMO
# command script (generation and model statistics only) and as a GNU MathProg model for
# glpsol --check; bench/generate/pulp_shapes.py writes the same models with PuLP. Each
# shape takes one size n; the data are worked out from the indices, the same in all
# three. Sourced after models.sh, not run.
#
#   transport  n x n transportation, data coefficients C * X (n^2 columns, 3 n^2 nonzeros)
#   expr       the same, its coefficients and right-hand sides expressions of the indices
#              and of several attributes (@MOD, @IF, arithmetic)
#   plan       production planning over n products x 8 plants x 12 periods, conditions in
#              @FOR and @SUM (about 230 n nonzeros)
#   sparse     a derived set of a tenth of n x n, looped with a bound index
#              (@FOR(RW(I): @SUM(NZ(I, J): ...)); 3 n^2 / 10 nonzeros)
#   families   n constraint statements, each an @FOR over a set of 50 (50 n rows)
#   nonlinear  n nonlinear rows (kesmo only: the peers take no nonlinear rows)
#   file       the transportation model with its n^2 costs read from a text file by @FILE

shape_names() { echo transport expr plan sparse families nonlinear file; }

# The sizes of a shape: small, medium and large, each about twice the model of the one
# before; medium is about 10^6 nonzeros (families: 5,000 statements, 250,000 rows;
# nonlinear: 10^5 rows; file: 10^6 numbers).
shape_size() {  # shape small|medium|large
  local -A s=(
    [transport]="350 500 700" [expr]="350 500 700" [plan]="2000 4000 8000"
    [sparse]="1000 1400 2000" [families]="2500 5000 10000" [nonlinear]="50000 100000 200000"
    [file]="700 1000 1400"
  )
  local v=(${s[$1]})
  case "$2" in small) echo "${v[0]}" ;; medium) echo "${v[1]}" ;; large) echo "${v[2]}" ;; esac
}

# Numbers of a list written 20 to a line: a long input line is more than the command
# reader takes.
kesmo_list() {  # name n awk-expression-of-i
  awk -v n="$2" -v name="$1" 'BEGIN { printf "%s =", name
    for (i = 1; i <= n; i++) printf " %d%s", '"$3"', (i % 20 == 0 && i < n) ? "\n" : ""; print ";" }'
}
mathprog_list() {  # name n awk-expression-of-i
  awk -v n="$2" -v name="$1" 'BEGIN { printf "param %s :=", name
    for (i = 1; i <= n; i++) printf " %d %d%s", i, '"$3"', (i % 10 == 0) ? "\n" : ""; print ";" }'
}

kesmo_head() {  # threads
  echo "SET TERSEO 2"
  echo "SET NTHRDS $1"
  echo "MODEL:"
}
kesmo_tail() {
  echo "CALC:"
  echo " @STATS(M);"
  # The stop keeps GO from generating the rest of the model after the statistics.
  echo " @STOP('generated');"
  echo "ENDCALC"
  echo "END"
  echo "GO"
  echo "QUIT"
}

# The costs of the file shape, 20 to a line.
cost_file() {  # n
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) for (j = 1; j <= n; j++)
    printf "%d%s", 1 + (i * 31 + j * 17 + i * j) % 100, (j % 20 == 0 || j == n) ? "\n" : " " }'
}

# Writes the shape's KESMO script to standard output; files it reads go in the current
# folder.
kesmo_shape() {  # shape n threads
  local n=$2
  case "$1" in
    transport)
      kesmo_transport "$n" "$3" stats | sed 's/^SUBMODEL TP:/SUBMODEL M:/; s/@STATS(TP)/@STATS(M)/'
      return ;;
    file)
      cost_file "$n" >cost.txt
      kesmo_transport "$n" "$3" stats |
        sed 's/^SUBMODEL TP:/SUBMODEL M:/; s/@STATS(TP)/@STATS(M)/' |
        awk '/^C =$/ { print "C = @FILE('\''cost.txt'\'');"; skip = 1; next }
             skip && /;$/ { skip = 0; next } !skip'
      return ;;
  esac
  kesmo_head "$3"
  case "$1" in
    expr)
      echo "SETS:"
      echo "S /1..$n/: SUP, A;"
      echo "D /1..$n/: DEM, B;"
      echo "R(S, D): X;"
      echo "ENDSETS"
      echo "DATA:"
      kesmo_list SUP "$n" '100 + (i * 37) % 50'
      kesmo_list A "$n" '1 + (i * 11) % 9'
      kesmo_list DEM "$n" '50 + (i * 53) % 40'
      kesmo_list B "$n" '1 + (i * 5) % 7'
      echo "ENDDATA"
      echo "SUBMODEL M:"
      echo "MIN = @SUM(R(I, J): (1 + @MOD(7 * I + 13 * J, 100)) * X(I, J));"
      echo "@FOR(D(J): @SUM(S(I): (A(I) + 2 * B(J)) / 10 * X(I, J)) >= DEM(J) * @IF(@MOD(J, 2) #EQ# 0, 1.5, 1));"
      echo "@FOR(S(I): @SUM(D(J): X(I, J)) <= SUP(I) + 10 * @MOD(I, 7));"
      echo "ENDSUBMODEL"
      ;;
    plan)
      echo "SETS:"
      echo "P /1..$n/: HRS;"
      echo "L /1..8/: CAP;"
      echo "T /1..12/;"
      echo "PL(P, L) | @MOD(&1 + &2, 3) #NE# 0;"
      echo "PLT(PL, T): MAKE;"
      echo "PT(P, T): DEM, INV;"
      echo "LT(L, T);"
      echo "ENDSETS"
      echo "DATA:"
      kesmo_list HRS "$n" '1 + i % 4'
      kesmo_list CAP 8 '1000 * (i + 4)'
      awk -v n="$n" 'BEGIN { print "DEM ="
        for (i = 1; i <= n; i++) { for (t = 1; t <= 12; t++) printf " %d", 10 + (i * 7 + t * 13) % 50; printf (i == n) ? ";\n" : "\n" } }'
      echo "ENDDATA"
      echo "SUBMODEL M:"
      echo "MIN = @SUM(PLT(I, K, U): (2 + @MOD(3 * I + K, 7)) * MAKE(I, K, U)) + @SUM(PT(I, U): INV(I, U));"
      echo "@FOR(PT(I, U) | U #EQ# 1: @SUM(L(K) | @MOD(I + K, 3) #NE# 0: MAKE(I, K, U)) - INV(I, U) = DEM(I, U));"
      echo "@FOR(PT(I, U) | U #GT# 1: INV(I, U - 1) + @SUM(L(K) | @MOD(I + K, 3) #NE# 0: MAKE(I, K, U)) - INV(I, U) = DEM(I, U));"
      echo "@FOR(LT(K, U): @SUM(P(I) | @MOD(I + K, 3) #NE# 0: HRS(I) * MAKE(I, K, U)) <= CAP(K));"
      echo "ENDSUBMODEL"
      ;;
    sparse)
      echo "SETS:"
      echo "RW /1..$n/;"
      echo "CL /1..$n/;"
      echo "NZ(RW, CL) | @MOD(7 * &1 + 3 * &2, 10) #EQ# 0: X;"
      echo "ENDSETS"
      echo "SUBMODEL M:"
      echo "MIN = @SUM(NZ(I, J): (1 + @MOD(I + 2 * J, 9)) * X(I, J));"
      echo "@FOR(RW(I): @SUM(NZ(I, J): X(I, J)) >= 1 + @MOD(I, 4));"
      echo "@FOR(CL(J): @SUM(NZ(I, J): (1 + @MOD(I, 3)) * X(I, J)) <= 50);"
      echo "ENDSUBMODEL"
      ;;
    families)
      echo "SETS:"
      echo "S /1..50/;"
      echo "T /1..$n/;"
      echo "ST(S, T): X;"
      echo "ENDSETS"
      echo "SUBMODEL M:"
      echo "MIN = @SUM(ST(I, J): X(I, J));"
      awk -v n="$n" 'BEGIN { for (k = 1; k <= n; k++)
        printf "@FOR(S(I): %d * X(I, %d) + 2 * X(I, %d) - X(@MOD(I, 50) + 1, %d) <= %d + I);\n", 1 + k % 5, k, k % n + 1, k, k }'
      echo "ENDSUBMODEL"
      ;;
    nonlinear)
      echo "SETS:"
      echo "S /1..$n/: A, X;"
      echo "ENDSETS"
      echo "DATA:"
      kesmo_list A "$n" '1 + i % 7'
      echo "ENDDATA"
      echo "SUBMODEL M:"
      echo "MAX = @SUM(S(I): X(I));"
      echo "@FOR(S(I): @LOG(1 + X(I) + 0.5 * X(@MOD(I, $n) + 1)) <= A(I) / 4);"
      echo "ENDSUBMODEL"
      ;;
  esac
  kesmo_tail
}

# Writes the shape's MathProg model to standard output (none for nonlinear); data files
# go in the current folder. Prints the glpsol arguments that read it on descriptor 3.
mathprog_shape() {  # shape n
  local n=$2
  case "$1" in
    transport)
      mathprog_transport "$n" ;;
    file)
      mathprog_transport "$n" | awk '/^data;$/ { exit } { print }'
      {
        echo "data;"
        echo "param n := $n;"
        transport_data "$n" mathprog | awk '/^param c :=$/ { exit } { print }'
        # The costs in a table whose rows are the lines of the same numbers.
        printf "param c :"; for ((j = 1; j <= n; j++)); do printf " %d" "$j"; done; echo " :="
        awk -v n="$n" '{ for (k = 1; k <= NF; k++) { if (j % n == 0) { i++; printf "\n%d", i } printf " %s", $k; j++ } } END { print ";"; print "end;" }' cost.txt
      } >data.dat
      ;;
    expr)
      cat <<'MOD'
param n integer > 0;
set S := 1..n;
set D := 1..n;
param sup{S};
param a{S};
param dem{D};
param b{D};
var x{S, D} >= 0;
minimize cost: sum{i in S, j in D} (1 + (7 * i + 13 * j) mod 100) * x[i, j];
s.t. demand{j in D}: sum{i in S} (a[i] + 2 * b[j]) / 10 * x[i, j] >= dem[j] * (if j mod 2 = 0 then 1.5 else 1);
s.t. supply{i in S}: sum{j in D} x[i, j] <= sup[i] + 10 * (i mod 7);
data;
MOD
      echo "param n := $n;"
      mathprog_list sup "$n" '100 + (i * 37) % 50'
      mathprog_list a "$n" '1 + (i * 11) % 9'
      mathprog_list dem "$n" '50 + (i * 53) % 40'
      mathprog_list b "$n" '1 + (i * 5) % 7'
      echo "end;"
      ;;
    plan)
      cat <<'MOD'
param n integer > 0;
set P := 1..n;
set L := 1..8;
set T := 1..12;
set PL := setof{p in P, l in L: (p + l) mod 3 != 0} (p, l);
param hrs{P};
param cap{L};
param dem{P, T};
var make{(p, l) in PL, t in T} >= 0;
var inv{P, T} >= 0;
minimize cost: sum{(p, l) in PL, t in T} (2 + (3 * p + l) mod 7) * make[p, l, t] + sum{p in P, t in T} inv[p, t];
s.t. first{p in P, t in T: t = 1}: sum{l in L: (p + l) mod 3 != 0} make[p, l, t] - inv[p, t] = dem[p, t];
s.t. balance{p in P, t in T: t > 1}: inv[p, t - 1] + sum{l in L: (p + l) mod 3 != 0} make[p, l, t] - inv[p, t] = dem[p, t];
s.t. capacity{l in L, t in T}: sum{p in P: (p + l) mod 3 != 0} hrs[p] * make[p, l, t] <= cap[l];
data;
MOD
      echo "param n := $n;"
      mathprog_list hrs "$n" '1 + i % 4'
      mathprog_list cap 8 '1000 * (i + 4)'
      awk -v n="$n" 'BEGIN { printf "param dem :"; for (t = 1; t <= 12; t++) printf " %d", t; print " :="
        for (i = 1; i <= n; i++) { printf "%d", i; for (t = 1; t <= 12; t++) printf " %d", 10 + (i * 7 + t * 13) % 50; print "" }; print ";" }'
      echo "end;"
      ;;
    sparse)
      # glpsol cannot loop over the pairs of a set with one index bound; the condition on
      # the free index is its way of writing the same rows.
      cat <<'MOD'
param n integer > 0;
set RW := 1..n;
set CL := 1..n;
set NZ := setof{i in RW, j in CL: (7 * i + 3 * j) mod 10 = 0} (i, j);
var x{NZ} >= 0;
minimize cost: sum{(i, j) in NZ} (1 + (i + 2 * j) mod 9) * x[i, j];
s.t. rows{i in RW}: sum{j in CL: (7 * i + 3 * j) mod 10 = 0} x[i, j] >= 1 + i mod 4;
s.t. cols{j in CL}: sum{i in RW: (7 * i + 3 * j) mod 10 = 0} (1 + i mod 3) * x[i, j] <= 50;
data;
MOD
      echo "param n := $n;"
      echo "end;"
      ;;
    families)
      echo "param n integer > 0;"
      echo "set S := 1..50;"
      echo "set T := 1..n;"
      echo "var x{S, T} >= 0;"
      echo "minimize cost: sum{i in S, j in T} x[i, j];"
      awk -v n="$n" 'BEGIN { for (k = 1; k <= n; k++)
        printf "s.t. f%d{i in S}: %d * x[i, %d] + 2 * x[i, %d] - x[(i mod 50) + 1, %d] <= %d + i;\n", k, 1 + k % 5, k, k % n + 1, k, k }'
      echo "data;"
      echo "param n := $n;"
      echo "end;"
      ;;
    *) return 1 ;;
  esac
}
