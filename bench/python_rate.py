#!/usr/bin/env python3
"""Pictures per second: vorlane.render from Python against vorlane-render.

Both draw 600 x 600 pictures with the default settings. The module's rate is
that of render() calls returning arrays, on one thread and on two; the
renderer's is that of one run writing a set of PNG files to a temporary
folder (as render_bench measures it). The best of several rounds is reported,
since other work on a shared machine only ever adds time.

    python3 bench/python_rate.py [BUILD_FOLDER]     # default: build
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1] / "build")
sys.path.insert(0, str(build / "python"))
import vorlane  # noqa: E402

PICTURES = 200
ROUNDS = 5


def best_rate(run, pictures):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return pictures / best


def module_one_thread():
    for seed in range(PICTURES):
        vorlane.render(seed=seed)


def module_pairs():
    for seed in range(PICTURES):
        vorlane.pairs(seed=seed)


def module_two_threads():
    def half(first):
        for seed in range(first, PICTURES, 2):
            vorlane.render(seed=seed)

    threads = [threading.Thread(target=half, args=(k,)) for k in (0, 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def renderer_set(folder):
    # 20 levels x 10 repeats = PICTURES pictures, in one run.
    subprocess.run([str(build / "render" / "vorlane-render"), "--sn-ratio", "0:95:5", "--repeat", "10", "--seed",
                    "0", "--out", os.path.join(folder, "sn{sn}_{n}.png")], check=True, stdout=subprocess.DEVNULL)


vorlane.render(seed=0)  # loads numpy and the module before timing
with tempfile.TemporaryDirectory() as folder:
    rates = {
        "vorlane.render, one thread": best_rate(module_one_thread, PICTURES),
        "vorlane.render, two threads": best_rate(module_two_threads, PICTURES),
        "vorlane.pairs, one thread": best_rate(module_pairs, PICTURES),
        "vorlane-render, PNG set": best_rate(lambda: renderer_set(folder), PICTURES),
    }
for name, rate in rates.items():
    print(f"{name:30} {rate:7.0f} pictures/s  (600 x 600, defaults)")
