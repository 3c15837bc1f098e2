#!/usr/bin/env python3
"""Plants one-line faults one at a time, builds, runs the given ctest labels, restores the file.

    scripts/plant-faults.py [--near N] [--jobs N] FAULTS.tsv BUILD_DIR RESULTS.tsv [ID...]

FAULTS.tsv: one fault a line, tab-separated: id, folder, file, line, old text, new text, ctest
label regex, description. The old text should stand on that line; if the line has moved, the
nearest line within --near lines (default 5) that holds it is used and the result says where. Its
first occurrence there is replaced. A result line: id, caught/MISSED/BUILD/NOLINE, the failing
tests (skipped ones are no failure; for node's test files, the failing cases after a colon) or
the build's error. The build is `cmake --build BUILD_DIR` (for the browser build in build-web, that
copies the page's changed JavaScript into the site). The tests' environment is this script's, so
QUENOR_WEB_WAIT_MS=8000 shortens the page tests' waits. Run it in a clean tree: it restores each
file with git checkout.
"""
import argparse
import re
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def find_line(text, n, old, near):
    """The index of the line nearest to n (0-based) within `near` lines that holds old, or None."""
    for d in range(near + 1):
        for i in (n - d, n + d):
            if 0 <= i < len(text) and old in text[i]:
                return i
    return None


def failing_cases(output):
    """The failing cases in node's test output (TAP "not ok N - name", or the default reporter's
    "✖ name"), for a test that is a node test file."""
    cases = re.findall(r"^\s*not ok \d+ - (.+?)\s*$", output, re.M)
    if not cases:
        cases = re.findall(r"^\s*✖ (.+?) \(\d", output, re.M)
    seen = []
    for c in cases:
        if c not in seen:
            seen.append(c)
    return seen


def run(faults_path, build, results_path, only, near, jobs):
    out = open(results_path, "a")
    for row in Path(faults_path).read_text().splitlines():
        if not row.strip() or row.startswith("#"):
            continue
        fid, folder, file, line, old, new, labels, what = row.split("\t")
        if only and fid not in only:
            continue
        path = ROOT / file
        text = path.read_text().split("\n")
        n = find_line(text, int(line) - 1, old, near)
        if n is None:
            out.write(f"{fid}\tNOLINE\t{file}:{line} does not hold {old!r}\n")
            out.flush()
            continue
        moved = "" if n == int(line) - 1 else f" (planted at {file}:{n + 1})"
        text[n] = text[n].replace(old, new, 1)
        path.write_text("\n".join(text))
        try:
            b = subprocess.run(["cmake", "--build", build, f"-j{jobs}"], capture_output=True, text=True)
            if b.returncode != 0:
                err = [l for l in b.stdout.splitlines() if "error" in l][:1]
                out.write(f"{fid}\tBUILD\t{' '.join(err)[:200]}\n")
                out.flush()
                continue
            t = subprocess.run(["ctest", "--test-dir", build, "-L", labels, f"-j{jobs}", "--timeout", "60",
                                "--output-on-failure"], capture_output=True, text=True)
            listed = t.stdout.split("The following tests FAILED:")
            failed = re.findall(r"^\s*\d+ - (\S+) \((?!Skipped)", listed[1], re.M) if len(listed) > 1 else []
            result = "caught" if failed else "MISSED"
            cases = failing_cases(listed[0]) if failed else []
            detail = ", ".join(failed) + (": " + "; ".join(cases) if cases else "")
            out.write(f"{fid}\t{result}\t{detail}{moved}\n")
            out.flush()
        finally:
            subprocess.run(["git", "-C", str(ROOT), "checkout", "--", file], check=True)
    subprocess.run(["cmake", "--build", build, f"-j{jobs}"], capture_output=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--near", type=int, default=5, help="how far a moved line is looked for")
    parser.add_argument("--jobs", type=int, default=6, help="the build's and ctest's -j")
    parser.add_argument("faults")
    parser.add_argument("build")
    parser.add_argument("results")
    parser.add_argument("ids", nargs="*")
    a = parser.parse_args()
    run(a.faults, a.build, a.results, set(a.ids), a.near, a.jobs)
