NAME          CLASH
ROWS
 N  cost
 G  need
COLUMNS
    x.1       cost      1.0        need      1.0
    x_1       cost      2.0        need      1.0
RHS
    rhs       need      3.0
ENDATA
