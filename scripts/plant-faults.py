#!/usr/bin/env python3
"""Plants one-line faults one at a time, builds, runs the given ctest labels, restores the file.

    scripts/plant-faults.py FAULTS.tsv BUILD_DIR RESULTS.tsv [ID...]

FAULTS.tsv: one fault a line, tab-separated: id, folder, file, line, old text, new text, ctest
label regex, description. The old text must stand on that line; its first occurrence there is
replaced. A result line: id, caught/MISSED/BUILD/NOLINE, the failing tests (skipped ones are no
failure) or the build's error. Run it in a clean tree: it restores each file with git checkout.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def run(faults_path, build, results_path, only):
    out = open(results_path, "a")
    for row in Path(faults_path).read_text().splitlines():
        if not row.strip() or row.startswith("#"):
            continue
        fid, folder, file, line, old, new, labels, what = row.split("\t")
        if only and fid not in only:
            continue
        path = ROOT / file
        text = path.read_text().split("\n")
        n = int(line) - 1
        if old not in text[n]:
            out.write(f"{fid}\tNOLINE\t{file}:{line} does not hold {old!r}\n")
            out.flush()
            continue
        text[n] = text[n].replace(old, new, 1)
        path.write_text("\n".join(text))
        try:
            b = subprocess.run(["cmake", "--build", build, "-j6"], capture_output=True, text=True)
            if b.returncode != 0:
                err = [l for l in b.stdout.splitlines() if "error" in l][:1]
                out.write(f"{fid}\tBUILD\t{' '.join(err)[:200]}\n")
                out.flush()
                continue
            t = subprocess.run(["ctest", "--test-dir", build, "-L", labels, "-j6", "--timeout", "60"],
                               capture_output=True, text=True)
            listed = t.stdout.split("The following tests FAILED:")
            failed = re.findall(r"^\s*\d+ - (\S+) \((?!Skipped)", listed[1], re.M) if len(listed) > 1 else []
            result = "caught" if failed else "MISSED"
            out.write(f"{fid}\t{result}\t{', '.join(failed)}\n")
            out.flush()
        finally:
            subprocess.run(["git", "-C", str(ROOT), "checkout", "--", file], check=True)
    subprocess.run(["cmake", "--build", build, "-j6"], capture_output=True)


if __name__ == "__main__":
    run(sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:]))
