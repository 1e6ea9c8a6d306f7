NAME          MIXED
ROWS
 N  COST
 G  NEED
 L  CAP
 E  LINK
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    N1        COST           2.0   NEED           1.0
    N1        CAP            1.0
    MARKER                 'MARKER'                 'INTEND'
    B1        COST           3.0   NEED           1.0
    W         COST          -1.0   CAP           -1.0
    W         LINK           1.0
    F         COST           1.0   LINK           1.0
    Z1        COST           3.0   NEED           1.0
    Z2        COST           2.5   NEED           1.0
RHS
    RHS       NEED           3.5   CAP            3.0
    RHS       LINK           1.0
BOUNDS
 UP BND       N1             2.0
 BV BND       B1
 LO BND       W             -2.0
 UP BND       W              5.0
 FR BND       F
 UP BND       Z1             1.0
 UP BND       Z2             1.0
SOS
 S1 SOS       PICK           1
    Z1        1.0
    Z2        2.0
ENDATA
