"""Times the Python module over libquenor: a render of each example preset, a roll, and two
threads rendering at once (medians are not needed: the figures are for orders of size).

    PYTHONPATH=build/python /usr/bin/python3 bench/library_speed.py [ROUNDS]
"""

import pathlib
import sys
import threading
import time

import quenor

ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 20
PRESETS = [p.read_bytes() for p in sorted((pathlib.Path(__file__).parent.parent / "presets").glob("*.syn"))]


def timed(work, count):
    start = time.perf_counter()
    work()
    return (time.perf_counter() - start) / count * 1e3


def renders():
    for _ in range(ROUNDS):
        for p in PRESETS:
            quenor.render(p)


def rolls():
    for seed in range(10 * ROUNDS):
        quenor.roll("any", seed)


def two_threads():
    threads = [threading.Thread(target=renders) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


sounds = ROUNDS * len(PRESETS)
print("render: %.2f ms a preset" % timed(renders, sounds))
print("roll:   %.2f ms a roll" % timed(rolls, 10 * ROUNDS))
print("two threads: %.2f ms a preset between them" % timed(two_threads, 2 * sounds))
