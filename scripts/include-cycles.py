#!/usr/bin/env python3
"""Report include circles between source units.

A unit is a .cpp file together with the header of the same name beside it, so
a.cpp including b.h while b.cpp includes a.h is a circle even though no header
includes itself. Includes are resolved from the repository root first, then from
the including file's folder; system headers are ignored.

    scripts/include-cycles.py [FOLDER ...]     (default: every source folder)

Prints each circle and exits 1 if there is one, 0 otherwise.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXTENSIONS = ('.cpp', '.h', '.c', '.hpp')


def unit_of(path):
    return os.path.splitext(path)[0]


def collect(root, folders):
    files = []
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_EXTENSIONS):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(files)


def edges(root, files):
    known = set(files)
    graph = {}
    for path in files:
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        src = unit_of(path)
        targets = graph.setdefault(src, set())
        for name in INCLUDE.findall(text):
            for candidate in (name, os.path.normpath(os.path.join(os.path.dirname(path), name))):
                if candidate in known:
                    dst = unit_of(candidate)
                    if dst != src:
                        targets.add(dst)
                    break
    return graph


def circles(graph):
    """Strongly connected components with more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = argv[1:] or ['numerics', 'engine', 'solverlib', 'callable', 'cli', 'links', 'frontend']
    found = circles(edges(root, collect(root, folders)))
    for component in found:
        print(f'include circle of {len(component)} units:')
        for unit in component:
            print(f'  {unit}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
