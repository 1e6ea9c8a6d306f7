/* The planning model of direct_sets_export.ktf. */
set P := 1..4; set L := 1..3; set T := 1..2;
set PL := setof{p in P, l in L: (p + l) mod 3 != 0} (p, l);
param HRS{P}; param CAP{L}; param DEM{P, T};
var MAKE{(p, l) in PL, t in T} >= 0;
var INV{P, T} >= 0;
minimize obj: sum{(i, k) in PL, u in T} (2 + (3 * i + k) mod 7) * MAKE[i, k, u] + sum{i in P, u in T} INV[i, u];
s.t. first{i in P, u in T: u = 1}: sum{k in L: (i + k) mod 3 != 0} MAKE[i, k, u] - INV[i, u] = DEM[i, u];
s.t. later{i in P, u in T: u > 1}: INV[i, u - 1] + sum{k in L: (i + k) mod 3 != 0} MAKE[i, k, u] - INV[i, u] = DEM[i, u];
s.t. cap{k in L, u in T}: sum{i in P: (i + k) mod 3 != 0} HRS[i] * MAKE[i, k, u] <= CAP[k];
solve;
printf "OBJ=%.6f\n", obj;
data;
param HRS := 1 2 2 3 3 4 4 1;
param CAP := 1 50 2 60 3 70;
param DEM : 1 2 := 1 3 4 2 5 6 3 7 8 4 9 10;
end;
