/* The model of later_pass_rows.ktf. */
set S := 1..300;
var x{S} >= 0;
var y{S} >= 0;
var z >= 0;
minimize cost: sum{i in S} (x[i] + 2 * y[i]) + z;
s.t. fix: z = 5;
s.t. low{i in S}: x[i] >= i;
s.t. link{i in S}: y[i] + x[i] >= 400 + z;
s.t. top{i in S}: x[i] <= 1000 + z;
solve;
printf "OBJ=%.10g\n", cost;
end;
