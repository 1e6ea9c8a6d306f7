NAME          OPENCOL
OBJSENSE
    MAX
ROWS
 N  OBJ
 L  R1
 L  R2
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         OBJ       5.0          R2        1.0
    Y         OBJ       4.0          R1        4.0
    Y         R2        2.0
    MARKER                 'MARKER'                 'INTEND'
RHS
    RHS       R1        24.0         R2        6.0
BOUNDS
 PL BND       X
 PL BND       Y
ENDATA
