#!/usr/bin/env python3
"""Mutation fuzzing of kesmo's front doors: command scripts and the model files it reads.

Each mutant is one run of kesmo (best the sanitizer build) in a fresh folder holding a copy
of its seed's test area, with a time limit. A run that dies on a signal, prints a
sanitizer report or outlives the limit is kept under the output folder with what it
printed, one folder per distinct fault. See README.md beside this file.
"""

import argparse
import hashlib
import io
import json
import multiprocessing
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
E2E = ROOT / "tests" / "e2e"
FIXTURES = [ROOT / "tests" / "unit" / "solverlib" / "fixtures", E2E / "modelfiles"]

# Words and numbers that reach corners: limits of the number formats, names as long as
# the readers allow and longer, the language's punctuation.
INTERESTING = [
    b"1e30", b"-1e30", b"1E400", b"-1e400", b"1e25", b"1e308", b"NaN", b"inf", b"-inf",
    b"0", b"-0", b"1e-320", b"2147483647", b"-2147483648", b"4294967296", b"99999999999",
    b"A" * 64, b"B" * 65, b"C" * 161, b"D" * 300, b"E" * 1001,
    b";", b"(", b")", b"[", b"]", b",", b":", b"::", b"'", b'"', b"!", b"$", b"@", b"#",
    b"/", b"//", b"..", b"=", b"<=", b">=", b"\t", b"\r", b"\x00", b"\xff\xfe",
    b"@FOR(", b"@SUM(", b"@SIZE(", b"@IF(", b"@OLE(", b"@POINTER(", b"@TEXT(",
    b"ENDSETS", b"END", b"DATA:", b"ENDDATA", b"CALC:", b"ENDCALC", b"SETS:", b"MODEL:",
    b"GO", b"QUIT", b"TAKE", b"SET", b"DIVERT", b"RVRT", b"RMPS", b"RLPF", b"RMPI",
    b"ROWS", b"COLUMNS", b"RHS", b"RANGES", b"BOUNDS", b"ENDATA", b"MARKER", b"'INTORG'",
    b"Subject To", b"Bounds", b"End", b"Minimize", b"Generals", b"SOS", b"S1::",
]

# Commands whose mutants would only exercise the shell around kesmo, not kesmo.
UNSAFE = re.compile(rb"^\s*(SHELL|!SHELL|SYSTEM)\b", re.I | re.M)


def mutate_bytes(data: bytes, rng: random.Random, rounds: int) -> bytes:
    buf = bytearray(data)
    for _ in range(rounds):
        kind = rng.randrange(11)
        n = len(buf)
        at = rng.randrange(n + 1)
        if kind == 0 and n:  # flip a bit
            i = rng.randrange(n)
            buf[i] ^= 1 << rng.randrange(8)
        elif kind == 1 and n:  # a random byte
            buf[rng.randrange(n)] = rng.randrange(256)
        elif kind == 2:  # insert an interesting token
            buf[at:at] = rng.choice(INTERESTING)
        elif kind == 3 and n:  # delete a chunk
            k = rng.randrange(1, min(n, 64) + 1)
            del buf[at:at + k]
        elif kind == 4 and n:  # duplicate a chunk
            k = rng.randrange(1, min(n, 256) + 1)
            i = rng.randrange(n)
            buf[at:at] = buf[i:i + k]
        elif kind == 5:  # operate on whole lines
            lines = bytes(buf).split(b"\n")
            if len(lines) > 1:
                i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
                op = rng.randrange(4)
                if op == 0:
                    lines[i], lines[j] = lines[j], lines[i]
                elif op == 1:
                    del lines[i]
                elif op == 2:
                    lines.insert(i, lines[j])
                else:
                    lines[i] = lines[i] * rng.randrange(2, 40)
            buf = bytearray(b"\n".join(lines))
        elif kind == 6 and n:  # a number changed into another
            m = list(re.finditer(rb"\d+(\.\d+)?", bytes(buf)))
            if m:
                g = rng.choice(m)
                buf[g.start():g.end()] = rng.choice(INTERESTING[:17])
        elif kind == 7 and n:  # a name made very long
            m = list(re.finditer(rb"[A-Za-z_][A-Za-z0-9_]*", bytes(buf)))
            if m:
                g = rng.choice(m)
                buf[g.end():g.end()] = b"X" * rng.choice([10, 60, 200, 2000])
        elif kind == 8:  # truncate
            del buf[at:]
        elif kind == 9 and n:  # splice in a chunk of a random byte run
            buf[at:at] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 32)))
        else:  # a line of one token repeated
            buf[at:at] = rng.choice(INTERESTING) * rng.randrange(2, 200) + b"\n"
    return bytes(buf)


def mutate_xlsx(data: bytes, rng: random.Random, rounds: int) -> bytes:
    """Mutates the XML inside the package more often than the package's bytes."""
    if rng.random() < 0.2:
        return mutate_bytes(data, rng, rounds)
    try:
        zin = zipfile.ZipFile(io.BytesIO(data))
        items = [(i, zin.read(i.filename)) for i in zin.infolist()]
    except Exception:
        return mutate_bytes(data, rng, rounds)
    out = io.BytesIO()
    victim = rng.randrange(len(items))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zout:
        for k, (info, body) in enumerate(items):
            if k == victim:
                body = mutate_bytes(body, rng, rounds)
                if rng.random() < 0.2:  # the same text in UTF-16
                    try:
                        body = b"\xff\xfe" + body.decode("utf-8").encode("utf-16-le")
                    except UnicodeDecodeError:
                        pass
            zout.writestr(info, body)
    return out.getvalue()


# What a seed is: a script run as it is (its area copied), or a file read by a driver.
DRIVERS = {
    ".mps": "RMPS {f}\nGO\nSMPS out.mps\nSLPF out.lp\nQUIT\n",
    ".lp": "RLPF {f}\nGO\nSMPS out.mps\nQUIT\n",
    ".mpi": "RMPI {f}\nGO\nSMPI out.mpi\nQUIT\n",
    ".ksm": "TAKE {f}\nGO\nHIDE Kesmo-2026\nLOOK ALL\nSAVE again.ksm\nQUIT\n",
}


# The share of the mutants that each kind of input (by suffix) gets.
SHARE = {".ktf": 0.60, ".mps": 0.10, ".lp": 0.08, ".mpi": 0.06, ".ksm": 0.06, ".xlsx": 0.05,
         ".cnf": 0.05}


def seeds():
    out = []
    for ktf in sorted(E2E.rglob("*.ktf")):
        if ktf.parent.name == "desktop":
            continue
        out.append(("script", ktf, ktf.parent))
    for folder in FIXTURES:
        for f in sorted(folder.glob("*")):
            if f.suffix.lower() in DRIVERS and f.stat().st_size < 200000:
                out.append(("file", f, None))
    for f in sorted(E2E.rglob("*.ksm")):
        out.append(("file", f, None))
    # The configuration file read at start-up, mutated beside the script of its area.
    # The memory areas' scripts build models sized to their pools: a mutated pool only
    # makes them slow.
    for cnf in sorted(E2E.rglob("KESMO.CNF")):
        if cnf.parent.name.startswith("memory"):
            continue
        scripts = sorted(cnf.parent.glob("*.ktf"))
        if scripts:
            out.append(("cnf", cnf, scripts[0]))
    sheet = E2E / "spreadsheet"
    if (sheet / "calc_transport.ktf").exists():
        out.append(("xlsx", sheet / "transport.xlsx", sheet / "calc_transport.ktf"))
    return out


def signature(stderr: str, kind: str, seed: str) -> str:
    """The fault's kind and the first frames in the project's own code."""
    frames = re.findall(r"#\d+ 0x[0-9a-f]+ in (\S+) (\S+)", stderr)
    own = [f"{fn}@{Path(loc.split(':')[0]).name}" for fn, loc in frames
           if "/work/" in loc or "kesmo" in loc or "zumra" in loc]
    head = re.search(r"(AddressSanitizer: [\w-]+|runtime error: [^\n]{0,60}|LeakSanitizer|"
                     r"rss limit exceeded|Assertion [^\n]{0,80})", stderr)
    parts = [kind, head.group(1) if head else ""] + own[:3]
    if kind == "hang" or not (head or own):
        parts.append(seed)  # nothing in the report tells such runs apart
    return " | ".join(p for p in parts if p)


def run_one(job):
    index, kind, seed, area, args = job
    rng = random.Random(args["seed"] * 1000003 + index)
    rounds = rng.choice([1, 1, 2, 3, 5, 8])
    work = Path(tempfile.mkdtemp(prefix="kfz_", dir=args["tmp"]))
    try:
        if kind == "script":
            for f in area.iterdir():
                if f.is_file():
                    shutil.copy(f, work / f.name)
                elif f.is_dir():
                    shutil.copytree(f, work / f.name)
            data = seed.read_bytes()
            mutant = mutate_bytes(data, rng, rounds)
            if UNSAFE.search(mutant):
                return index, None
            script = work / seed.name
            script.write_bytes(mutant)
            extra = []
            argfile = seed.with_suffix(".args")
            if argfile.exists():
                extra = argfile.read_text().split()
            command = [args["kesmo"]] + extra + [script.name]
        elif kind in ("xlsx", "cnf"):
            for f in area.parent.iterdir():
                if f.is_file():
                    shutil.copy(f, work / f.name)
            if kind == "xlsx":
                mutant = mutate_xlsx(seed.read_bytes(), rng, rounds)
            else:
                mutant = mutate_bytes(seed.read_bytes(), rng, rounds)
            (work / seed.name).write_bytes(mutant)
            command = [args["kesmo"], area.name]
        else:
            name = "input" + seed.suffix.lower()
            mutant = mutate_bytes(seed.read_bytes(), rng, rounds)
            (work / name).write_bytes(mutant)
            (work / "drive.ktf").write_text(DRIVERS[seed.suffix.lower()].format(f=name))
            command = [args["kesmo"], "drive.ktf"]
        env = dict(os.environ)
        # Allocation as in the tests' sanitizer runs: a malloc beyond the machine comes back
        # empty, which the memory setting's search takes as its answer; a failed new still ends
        # the run with a report.
        env["ASAN_OPTIONS"] = ("detect_leaks=%d:intercept_tls_get_addr=0:hard_rss_limit_mb=%d:"
                               "allocator_may_return_null=1:max_allocation_size_mb=4096:"
                               "abort_on_error=0"
                               % (args["leaks"], args["rss"]))
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=0"
        env["LSAN_OPTIONS"] = "suppressions=%s" % (ROOT / "scripts" / "lsan.supp")
        start = time.monotonic()
        p = subprocess.Popen(command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env, start_new_session=True)
        try:
            out, err = p.communicate(timeout=args["timeout"])
            rc = p.returncode
            fault = None
            text = err.decode("utf-8", "replace")
            if rc < 0 and -rc not in (signal.SIGTERM,):
                fault = "crash (signal %d)" % -rc
            elif "ERROR: AddressSanitizer" in text:
                fault = "asan"
            elif "ERROR: LeakSanitizer" in text:
                fault = "leak"
            elif "runtime error:" in text:
                fault = "ubsan"
            elif "rss limit exceeded" in text:
                fault = "memory"
            elif rc in (134, 139):
                fault = "crash (status %d)" % rc
        except subprocess.TimeoutExpired:
            # Where it hangs, for telling a loop of the script from one of kesmo.
            where = b""
            if shutil.which("gdb"):
                try:
                    where = subprocess.run(["gdb", "-p", str(p.pid), "-batch", "-ex",
                                            "thread apply all bt 25"], stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                           timeout=60).stdout
                except subprocess.TimeoutExpired:
                    pass
            p.kill()
            out, err = p.communicate()
            rc = None
            text = err.decode("utf-8", "replace") + "\n" + where.decode("utf-8", "replace")
            fault = "hang"
        elapsed = time.monotonic() - start
        name = str(seed.relative_to(ROOT) if seed.is_relative_to(ROOT) else seed)
        if fault is None:
            if elapsed >= args["slow"]:
                return index, {"slow": True, "index": index, "seed": name,
                               "seconds": round(elapsed, 1), "mutant": mutant}
            return index, None
        sig = signature(text, fault, name)
        return index, {"index": index, "kind": kind, "seed": name,
                       "fault": fault, "signature": sig, "rc": rc, "seconds": round(elapsed, 1),
                       "mutant": mutant, "stderr": text[-20000:],
                       "stdout": out.decode("utf-8", "replace")[-5000:]}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--kesmo", default=str(ROOT / "build-san" / "kesmo"))
    ap.add_argument("-n", "--mutants", type=int, default=1000)
    ap.add_argument("-j", "--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=30.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default=str(ROOT / "build-san" / "fuzz"))
    ap.add_argument("--only", default="", help="seeds whose path holds this text")
    ap.add_argument("--leaks", action="store_true", help="check for leaks too (slower)")
    ap.add_argument("--rss", type=int, default=3000, help="memory limit of a run, MB")
    ap.add_argument("--slow", type=float, default=10.0,
                    help="a clean run this long (s) is listed among the slow runs")
    a = ap.parse_args()
    if not os.access(a.kesmo, os.X_OK):
        sys.exit("no kesmo at %s: build the sanitizer build first (see README.md)" % a.kesmo)
    pool_seeds = [s for s in seeds() if a.only in str(s[1])]
    if not pool_seeds:
        sys.exit("no seeds")
    out = Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="kesmo_fuzz_")
    args = {"kesmo": os.path.abspath(a.kesmo), "timeout": a.timeout, "seed": a.seed, "tmp": tmp,
            "leaks": 1 if a.leaks else 0, "rss": a.rss, "slow": a.slow}
    rng = random.Random(a.seed)
    # Each kind of input gets its share of the mutants, however few seeds it has: the
    # scripts alone would take nine tenths of them.
    groups = {}
    for s in pool_seeds:
        groups.setdefault(s[1].suffix.lower(), []).append(s)
    kinds = sorted(groups)
    weights = [SHARE.get(k, 0.05) for k in kinds]
    jobs = []
    for i in range(a.mutants):
        group = groups[rng.choices(kinds, weights)[0]]
        kind, seed, area = rng.choice(group)
        jobs.append((i, kind, seed, area, args))
    faults = {}
    counts = {}
    slow = []
    done = 0
    start = time.monotonic()
    with multiprocessing.Pool(a.jobs) as pool:
        for index, found in pool.imap_unordered(run_one, jobs, chunksize=4):
            done += 1
            if found and found.get("slow"):
                folder = out / "slow"
                folder.mkdir(exist_ok=True)
                (folder / ("%06d_%s" % (found["index"], Path(found["seed"]).name))).write_bytes(
                    found.pop("mutant"))
                slow.append(found)
                found = None
            if found:
                counts[found["fault"]] = counts.get(found["fault"], 0) + 1
                sig = found["signature"]
                if sig not in faults:
                    faults[sig] = found
                    folder = out / ("%03d_%s" % (len(faults), hashlib.sha1(sig.encode()).hexdigest()[:8]))
                    folder.mkdir(exist_ok=True)
                    (folder / "mutant").write_bytes(found.pop("mutant"))
                    (folder / "stderr.txt").write_text(found.pop("stderr"))
                    (folder / "stdout.txt").write_text(found.pop("stdout"))
                    (folder / "about.json").write_text(json.dumps(found, indent=1))
                    print("new fault %s: %s (%s)" % (folder.name, sig, found["seed"]), flush=True)
            if done % 500 == 0:
                print("%d mutants, %d faulty runs, %d distinct, %.0f s" %
                      (done, sum(counts.values()), len(faults), time.monotonic() - start), flush=True)
    shutil.rmtree(tmp, ignore_errors=True)
    summary = {"mutants": done, "faulty_runs": counts, "distinct": len(faults),
               "seconds": round(time.monotonic() - start),
               "slow_runs": sorted(slow, key=lambda r: -r["seconds"])}
    (out / "summary.json").write_text(json.dumps(summary, indent=1))
    print(json.dumps(summary, indent=1))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
