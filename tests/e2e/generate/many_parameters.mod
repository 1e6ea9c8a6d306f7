/* The model of many_parameters.ktf, its given columns fixed by rows. */
set S := 1..90000;
var x{S} >= 0;
minimize cost: sum{i in S} (1 + i mod 5) * x[i];
s.t. low{i in S}: x[i] >= i mod 7;
s.t. given{i in S: i mod 3 = 0}: x[i] = 10 + i mod 7;
solve;
printf "OBJ=%.10g\n", cost;
end;
