NAME          PRODMIX
ROWS
 N  PROFIT
 L  LIMITA
 L  LIMITB
 G  DEMAND
COLUMNS
    X         PROFIT        -3.0   LIMITA         1.0
    X         LIMITB         2.0   DEMAND         1.0
    Y         PROFIT        -2.0   LIMITA         1.0
    Y         LIMITB         1.0
RHS
    RHS       LIMITA         4.0   LIMITB         6.0
    RHS       DEMAND         1.0
ENDATA
