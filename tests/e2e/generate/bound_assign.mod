/* The sparse assignment of bound_assign.ktf. */
set WORKER := {'W1', 'W2', 'W3', 'W4', 'W5'};
set JOB := {'J1', 'J2', 'J3', 'J4', 'J5'};
set ALLOWED within WORKER cross JOB;
param c{ALLOWED};
var x{ALLOWED} >= 0;
minimize total: sum{(w, j) in ALLOWED} c[w, j] * x[w, j];
s.t. worker{w in WORKER}: sum{(a, j) in ALLOWED: a = w} x[a, j] = 1;
s.t. job{j in JOB}: sum{(w, b) in ALLOWED: b = j} x[w, b] = 1;
solve;
printf "OBJ=%.10g\n", total;
data;
param : ALLOWED : c :=
  W1 J1 9   W1 J3 4   W1 J4 7
  W2 J2 3   W2 J1 6   W2 J5 8
  W3 J3 5   W3 J2 2
  W4 J4 6   W4 J5 3   W4 J1 4
  W5 J5 7   W5 J2 5   W5 J3 9;
end;
