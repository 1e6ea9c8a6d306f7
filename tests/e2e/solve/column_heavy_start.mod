/* The model of column_heavy_start.ktf. */
set RW := 1..700;
set CL := 1..700;
set NZ := setof{i in RW, j in CL: (7 * i + 3 * j) mod 10 = 0} (i, j);
var x{NZ} >= 0;
minimize cost: sum{(i, j) in NZ} (1 + (i + 2 * j) mod 9) * x[i, j];
s.t. rows{i in RW}: sum{j in CL: (7 * i + 3 * j) mod 10 = 0} x[i, j] >= 1 + i mod 4;
s.t. cols{j in CL}: sum{i in RW: (7 * i + 3 * j) mod 10 = 0} (1 + i mod 3) * x[i, j] <= 50;
solve;
printf "OBJ=%.10g\n", cost;
end;
