NAME          ClpDefau
ROWS
 N  OBJROW
 G  c1_LO
 L  c1_UP
COLUMNS
    x0        OBJROW    1.             c1_LO     1.          
    x0        c1_UP     1.          
    x1        OBJROW     -1.           c1_LO     10.         
    x1        c1_UP     10.         
    x2        OBJROW     -9.           c1_LO     5.          
    x2        c1_UP     5.          
    x3        OBJROW     -6.           c1_LO     8.          
    x3        c1_UP     8.          
    x4        OBJROW    1.             c1_LO     1.          
    x4        c1_UP     1.          
    x5        OBJROW     -6.           c1_LO     8.          
    x5        c1_UP     8.          
    x6        OBJROW    1.             c1_LO     1.          
    x6        c1_UP     1.          
    x7        OBJROW    1.             c1_LO     1.          
    x7        c1_UP     1.          
    x8        OBJROW     -6.           c1_LO     8.          
    x8        c1_UP     8.          
    x9        OBJROW     -2.           c1_LO     1.          
    x9        c1_UP     1.          
    x10       OBJROW     -3.           c1_LO     1.          
    x10       c1_UP     1.          
    x11       OBJROW     -1.           c1_LO      -1.        
    x11       c1_UP      -1.        
    x12       OBJROW     -2.           c1_LO     1.          
    x12       c1_UP     1.          
    x13       OBJROW     -3.           c1_LO     1.          
    x13       c1_UP     1.          
    x14       OBJROW     -9.           c1_LO     5.          
    x14       c1_UP     5.          
RHS
    RHS       c1_LO     8000.          c1_UP     10000.      
BOUNDS
 LO BOUND     x1        2.          
 UI BOUND     x1        3.          
 UP BOUND     x2               1e+15
 UP BOUND     x3               1e+15
 UP BOUND     x4               1e+15
 UP BOUND     x5               1e+15
 UP BOUND     x6        1.6875      
 UP BOUND     x7        1.6875      
ENDATA
