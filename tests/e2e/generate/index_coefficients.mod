/* The model of index_coefficients.ktf. */
set S := 1..3;
set D := 1..4;
param sup{S};
param a{S};
param dem{D};
param b{D};
var x{S, D} >= 0;
minimize cost: sum{i in S, j in D} (1 + (7 * i + 13 * j) mod 10) * x[i, j];
s.t. demand{j in D}: sum{i in S} (a[i] + 2 * b[j]) / 10 * x[i, j] >= dem[j] * (if j mod 2 = 0 then 0.25 else 0.5);
s.t. supply{i in S}: sum{j in D} (b[j] / 2 + a[i] mod 3) * x[i, j] <= sup[i] + 10 * (i mod 2);
solve;
printf "OBJ=%.10g\n", cost;
data;
param sup := 1 30 2 40 3 35;
param a := 1 3 2 5 3 8;
param dem := 1 20 2 25 3 15 4 30;
param b := 1 1 2 4 3 2 4 6;
end;
