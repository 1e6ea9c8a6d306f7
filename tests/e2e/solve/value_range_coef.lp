Minimize
 obj: x + y
Subject To
 c1: 1e25 x + y >= 2
End
