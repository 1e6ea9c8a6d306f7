#!/usr/bin/python3
"""Builds one model of the generation suite with PuLP (bench/generate/pulp_shapes.py) and
solves it with the cbc program through PuLP's COIN_CMD: the whole PuLP + cbc road, from
the model's statement to its solution. Prints the status, then OBJ= with the objective
(or OBJ=infeasible).

    pulp_solve.py SHAPE N      (the file shape reads cost.txt in the current folder)
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "generate"))

import pulp  # noqa: E402

import pulp_shapes  # noqa: E402


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in pulp_shapes.SHAPES:
        sys.exit(f"usage: {sys.argv[0]} {'|'.join(pulp_shapes.SHAPES)} N")
    cbc = shutil.which("cbc") or "/usr/bin/cbc"
    model = pulp_shapes.SHAPES[sys.argv[1]](int(sys.argv[2]))
    # One thread, as kesmo runs by default here; the solution is read back into the model.
    model.solve(pulp.COIN_CMD(path=cbc, msg=False, threads=1))
    status = pulp.LpStatus[model.status]
    print(f"STATUS={status}")
    if status == "Infeasible":
        print("OBJ=infeasible")
    elif status == "Optimal":
        print(f"OBJ={pulp.value(model.objective):.10g}")
    else:
        sys.exit(f"PuLP + cbc ended with status {status}")


if __name__ == "__main__":
    main()
