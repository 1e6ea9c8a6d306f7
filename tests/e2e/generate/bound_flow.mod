/* The multi-commodity flow of bound_flow.ktf. */
set NODE := {'N1', 'N2', 'N3', 'N4', 'N5'};
set COMM := {'A', 'B'};
set ARC within NODE cross NODE;
param cost{ARC};
param cap{ARC};
param net{COMM, NODE};
var f{COMM, ARC} >= 0;
minimize total: sum{k in COMM, (i, j) in ARC} cost[i, j] * f[k, i, j];
s.t. bal{k in COMM, i in NODE}:
  sum{(a, j) in ARC: a = i} f[k, a, j] - sum{(j, b) in ARC: b = i} f[k, j, b] = net[k, i];
s.t. capacity{(i, j) in ARC}: sum{k in COMM} f[k, i, j] <= cap[i, j];
solve;
printf "OBJ=%.10g\n", total;
data;
param : ARC : cost cap :=
  N1 N2 4 10   N1 N3 2 8   N2 N4 3 9   N3 N2 1 5
  N3 N4 6 7    N2 N5 5 6   N4 N5 2 12  N3 N5 8 4;
param net : N1 N2 N3 N4 N5 :=
  A 8 0 0 0 -8
  B 0 0 6 -6 0;
end;
