NAME          BANDS
OBJSENSE
    MAX
ROWS
 N  GAIN
 G  BAND
 L  CAP
 E  LINK
COLUMNS
    X         GAIN           2.0   BAND           1.0
    X         CAP            1.0
    Y         GAIN           1.0   BAND           1.0
    Z         GAIN           3.0   LINK           1.0
    S         GAIN          -1.0   LINK          -1.0
RHS
    RHS       BAND           2.0   CAP            3.0
    RHS       LINK           1.0
RANGES
    RNG       BAND           4.0   LINK           2.0
BOUNDS
 UP BND       Z              5.0
 SC BND       S              8.0
 LO BND       S              2.0
ENDATA
