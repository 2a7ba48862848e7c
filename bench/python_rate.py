#!/usr/bin/env python3
"""Pictures per second: vorlane.render from Python against vorlane-render.

Both draw 600 x 600 pictures with the default settings. Then frames of a
dynamic pattern with vorlane.frames, of the default settings and of the
README's set in degrees, on one thread and on two. The module's rate is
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

# numpy's OpenBLAS starts threads that spin waiting for work for a while
# after the import, on the core a second drawing thread would use; the
# module never calls it.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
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


# A dynamic pattern's frames: vorlane.frames(n) on one thread, and two
# threads each drawing half the frames (each a sequence of its own seed).
DEGREES = dict(pixels_per_degree=40, canvas_width="12deg", canvas_height="12deg", block_size_x="0.25deg",
               block_size_y="0.25deg", dot_size="0.1deg", shift_distance="0.25deg", phi=90, background=128,
               polarity="mixed", dot_shape="gaussian", aperture_inner="1.5deg", aperture_edge="0.5deg",
               fixation="0.2deg", coherence_rule="exact", sn_ratio=60)
FRAMES = 200


def frames_one_thread(settings):
    return lambda: vorlane.frames(FRAMES, seed=1, **settings)


def frames_two_threads(settings):
    def run():
        threads = [threading.Thread(target=vorlane.frames, args=(FRAMES // 2,), kwargs=dict(seed=k, **settings))
                   for k in (1, 2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    return run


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
vorlane.frames(2, seed=0, **DEGREES)
for label, settings in (("600 x 600, defaults", {}), ("480 x 480 in degrees, gaussian on grey", DEGREES)):
    for name, run in (("vorlane.frames, one thread", frames_one_thread(settings)),
                      ("vorlane.frames, two threads", frames_two_threads(settings))):
        print(f"{name:30} {best_rate(run, FRAMES):7.0f} frames/s    ({label})")
