NAME          BROKEN
ROWS
 N  COST
 L  LIM
COLUMS
    X         COST           1.0   LIM            1.0
RHS
    RHS       LIM            4.0
ENDATA
