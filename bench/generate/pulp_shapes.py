#!/usr/bin/python3
"""Builds one model of the generation suite with PuLP and writes it as an MPS file: the
same models and data as bench/lib/shapes.sh writes for kesmo and glpsol.

    pulp_shapes.py SHAPE N OUT.mps      (the file shape reads cost.txt in the current folder)
"""
import sys

import pulp


def transport(n, costs=None):
    m = pulp.LpProblem("transport", pulp.LpMinimize)
    x = {(i, j): pulp.LpVariable(f"x_{i}_{j}", lowBound=0)
         for i in range(1, n + 1) for j in range(1, n + 1)}
    if costs is None:
        costs = {(i, j): 1 + (i * 31 + j * 17 + i * j) % 100 for (i, j) in x}
    m += pulp.lpSum(costs[k] * v for k, v in x.items())
    for j in range(1, n + 1):
        m += pulp.lpSum(x[i, j] for i in range(1, n + 1)) >= 50 + (j * 53) % 40, f"demand_{j}"
    for i in range(1, n + 1):
        m += pulp.lpSum(x[i, j] for j in range(1, n + 1)) <= 100 + (i * 37) % 50, f"supply_{i}"
    return m


def from_file(n):
    with open("cost.txt") as f:
        numbers = [float(t) for t in f.read().split()]
    if len(numbers) != n * n:
        sys.exit(f"cost.txt holds {len(numbers)} numbers, expected {n * n}")
    it = iter(numbers)
    costs = {(i, j): next(it) for i in range(1, n + 1) for j in range(1, n + 1)}
    return transport(n, costs)


def expr(n):
    m = pulp.LpProblem("expr", pulp.LpMinimize)
    r = range(1, n + 1)
    a = {i: 1 + (i * 11) % 9 for i in r}
    b = {j: 1 + (j * 5) % 7 for j in r}
    x = {(i, j): pulp.LpVariable(f"x_{i}_{j}", lowBound=0) for i in r for j in r}
    m += pulp.lpSum((1 + (7 * i + 13 * j) % 100) * v for (i, j), v in x.items())
    for j in r:
        dem = 50 + (j * 53) % 40
        m += pulp.lpSum((a[i] + 2 * b[j]) / 10 * x[i, j] for i in r) >= \
            dem * (1.5 if j % 2 == 0 else 1), f"demand_{j}"
    for i in r:
        m += pulp.lpSum(x[i, j] for j in r) <= 100 + (i * 37) % 50 + 10 * (i % 7), f"supply_{i}"
    return m


def plan(n):
    m = pulp.LpProblem("plan", pulp.LpMinimize)
    products, plants, periods = range(1, n + 1), range(1, 9), range(1, 13)
    pl = [(p, l) for p in products for l in plants if (p + l) % 3 != 0]
    make = {(p, l, t): pulp.LpVariable(f"make_{p}_{l}_{t}", lowBound=0)
            for (p, l) in pl for t in periods}
    inv = {(p, t): pulp.LpVariable(f"inv_{p}_{t}", lowBound=0) for p in products for t in periods}
    m += pulp.lpSum((2 + (3 * p + l) % 7) * v for (p, l, t), v in make.items()) + pulp.lpSum(inv.values())
    for p in products:
        for t in periods:
            made = pulp.lpSum(make[p, l, t] for l in plants if (p + l) % 3 != 0)
            dem = 10 + (p * 7 + t * 13) % 50
            if t == 1:
                m += made - inv[p, t] == dem, f"first_{p}_{t}"
            else:
                m += inv[p, t - 1] + made - inv[p, t] == dem, f"balance_{p}_{t}"
    for l in plants:
        for t in periods:
            m += pulp.lpSum((1 + p % 4) * make[p, l, t] for p in products if (p + l) % 3 != 0) \
                <= 1000 * (l + 4), f"capacity_{l}_{t}"
    return m


def sparse(n):
    m = pulp.LpProblem("sparse", pulp.LpMinimize)
    r = range(1, n + 1)
    x = {(i, j): pulp.LpVariable(f"x_{i}_{j}", lowBound=0)
         for i in r for j in r if (7 * i + 3 * j) % 10 == 0}
    m += pulp.lpSum((1 + (i + 2 * j) % 9) * v for (i, j), v in x.items())
    for i in r:
        m += pulp.lpSum(x[i, j] for j in r if (i, j) in x) >= 1 + i % 4, f"rows_{i}"
    for j in r:
        m += pulp.lpSum((1 + i % 3) * x[i, j] for i in r if (i, j) in x) <= 50, f"cols_{j}"
    return m


def families(n):
    m = pulp.LpProblem("families", pulp.LpMinimize)
    s = range(1, 51)
    x = {(i, j): pulp.LpVariable(f"x_{i}_{j}", lowBound=0) for i in s for j in range(1, n + 1)}
    m += pulp.lpSum(x.values())
    for k in range(1, n + 1):
        for i in s:
            m += (1 + k % 5) * x[i, k] + 2 * x[i, k % n + 1] - x[i % 50 + 1, k] <= k + i, f"f{k}_{i}"
    return m


SHAPES = {"transport": transport, "expr": expr, "plan": plan, "sparse": sparse,
          "families": families, "file": from_file}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.exit(f"usage: {sys.argv[0]} {'|'.join(SHAPES)} N OUT.mps")
    SHAPES[sys.argv[1]](int(sys.argv[2])).writeMPS(sys.argv[3])
