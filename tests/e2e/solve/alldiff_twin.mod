/* The first model of alldiff.ktf with a binary per member and value: glpsol gives 20. */
set S := 1..4; set K := 1..4;
param C{S};
var y{S,K} binary;
minimize obj: sum{i in S, k in K} C[i]*k*y[i,k];
s.t. one{i in S}: sum{k in K} y[i,k] = 1;
s.t. dif{k in K}: sum{i in S} y[i,k] <= 1;
data; param C := 1 4 2 1 3 3 4 2; end;
