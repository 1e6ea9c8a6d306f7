Minimize
 obj: x + y
Subject To
 c1: x + y >= 2
Bounds
 y <= -1e39
End
