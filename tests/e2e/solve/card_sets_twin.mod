/* The linear cardinality model of card_sets.ktf with its indicators written out: glpsol gives 44. */
set S := 1..4;
param V{S}; param U := 4;
var x{S} >= 0, <= U; var z{S} binary;
maximize obj: sum{i in S} V[i]*x[i];
s.t. tot: sum{i in S} x[i] <= 10;
s.t. on{i in S}: x[i] <= U*z[i];
s.t. card: sum{i in S} z[i] <= 2;
data; param V := 1 3 2 5 3 4 4 6; end;
