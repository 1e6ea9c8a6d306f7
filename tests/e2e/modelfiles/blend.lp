\ A small blend: the cheapest mix that meets both needs.
Minimize
 cost: 2 x + 3 y + 1.5 z
Subject To
 total: x + y + z >= 10
 ratio: x - y <= 2
 grade: y + 2 z >= 8
Bounds
 x <= 6
 z <= 4
End
