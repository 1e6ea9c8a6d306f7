/* The model of integer_open_column.ktf: glpsol gives 30 (X = 6, Y = 0). */
var x integer >= 0;
var y integer >= 0;
maximize obj: 5*x + 4*y;
s.t. r1: 4*y <= 24;
s.t. r2: x + 2*y <= 6;
solve;
printf "OBJ=%g\n", obj;
end;
