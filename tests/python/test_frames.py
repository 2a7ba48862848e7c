"""Frame sequences: vorlane.frames() and vorlane.stream() against the renderer's stacks and frame seeds, the stack
files as numpy and image tools read them, and pairs that live a number of frames."""
import csv
import threading
import time

import numpy
import pytest
from PIL import Image

import vorlane
from conftest import command_line

SMALL = dict(canvas_width=48, canvas_height=36, seed=51)
SEQUENCES = [
    dict(stimulus="spiral"),
    dict(stimulus="parallel", sn_ratio=60),
    dict(stimulus="hyperbolic", dot_shape="disc", polarity="mixed"),
    dict(stimulus="spiral", dot_shape="gaussian", background=128, coherence_rule="exact", sn_ratio=40, lifetime=4),
]
IDS = ["spiral", "parallel", "hyperbolic-disc", "gaussian-lifetime"]


def tiff_frames(path):
    """Every page of a multi-page TIFF as one frames x rows x columns array."""
    with Image.open(path) as image:
        pages = []
        for page in range(image.n_frames):
            image.seek(page)
            pages.append(numpy.asarray(image))
    return numpy.stack(pages)


@pytest.mark.parametrize("settings", SEQUENCES, ids=IDS)
def test_frames_are_the_renderers_stacks_and_the_stream(renderer, tmp_path, settings):
    settings = dict(SMALL, **settings)
    frames = vorlane.frames(20, **settings)
    assert frames.shape == (20, 36, 48) and frames.dtype == numpy.uint8
    for name in ("s.npy", "s.tif"):
        done = renderer(*command_line(settings), "--frames=20", f"--out={tmp_path / name}")
        assert done.returncode == 0, done.stderr
    numpy.testing.assert_array_equal(numpy.load(tmp_path / "s.npy"), frames)
    numpy.testing.assert_array_equal(tiff_frames(tmp_path / "s.tif"), frames)
    numpy.testing.assert_array_equal(numpy.stack(list(vorlane.stream(n=20, **settings))), frames)


def test_frame_f_is_the_picture_of_its_frame_seed():
    frames = vorlane.frames(12, **SMALL, dot_shape="disc")
    for f, seed in enumerate(vorlane.frame_seeds(SMALL["seed"], 12)):
        numpy.testing.assert_array_equal(frames[f], vorlane.render(**dict(SMALL, seed=seed), dot_shape="disc"))


def test_a_drawn_seed_is_given_back_and_draws_the_same_frames():
    frames, seed = vorlane.frames(3, canvas_width=40, canvas_height=30, return_seed=True)
    numpy.testing.assert_array_equal(vorlane.frames(3, canvas_width=40, canvas_height=30, seed=seed), frames)
    stream = vorlane.stream(canvas_width=40, canvas_height=30)
    first = next(stream)
    numpy.testing.assert_array_equal(first, vorlane.frames(1, canvas_width=40, canvas_height=30, seed=stream.seed)[0])


def test_an_endless_stream_goes_on_and_closes():
    stream = vorlane.stream(**SMALL)
    taken = [next(stream) for _ in range(30)]
    numpy.testing.assert_array_equal(numpy.stack(taken), vorlane.frames(30, **SMALL))
    stream.close()
    with pytest.raises(StopIteration):
        next(stream)


def test_streams_draw_on_threads_of_their_own():
    # Two streams taken from two Python threads at once give each its own frames.
    results = {}

    def take(seed):
        results[seed] = numpy.stack(list(vorlane.stream(n=8, **dict(SMALL, seed=seed), dot_shape="disc")))

    threads = [threading.Thread(target=take, args=(seed,)) for seed in (1, 2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for seed in (1, 2):
        numpy.testing.assert_array_equal(results[seed], vorlane.frames(8, **dict(SMALL, seed=seed), dot_shape="disc"))


def test_a_stream_closed_from_another_thread_ends_its_waiting_taker():
    # A thread waits in next() for a large frame while another closes the
    # stream, a hundred times: the waiter ends with StopIteration (or its frame,
    # when it was drawn first), never a crash; the closed stream stays closed.
    for attempt in range(100):
        stream = vorlane.stream(canvas_width=1500, canvas_height=1500, dot_shape="gaussian", dot_size=40, seed=attempt)
        outcome = []

        def take():
            try:
                outcome.append(next(stream).shape)
            except StopIteration:
                outcome.append("end")

        taker = threading.Thread(target=take)
        taker.start()
        time.sleep(0.005)  # the taker into next(), where it waits for the frame
        stream.close()
        taker.join()
        assert outcome in (["end"], [(1500, 1500)])
        with pytest.raises(StopIteration):
            next(stream)


def test_a_stream_taken_by_four_threads_gives_each_frame_once():
    # Frames drawn one ahead and taken by four threads at once: together
    # they take exactly the sequence's frames, each whole and once.
    count = 40
    expected = vorlane.frames(count, **SMALL)
    stream = vorlane.stream(n=count, **SMALL)
    taken, failures = [], []

    def take():
        try:
            for frame in stream:
                taken.append(frame)
        except Exception as error:  # noqa: BLE001 - any failure is the finding
            failures.append(error)

    threads = [threading.Thread(target=take) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert len(taken) == count
    found = sorted(next(f for f in range(count) if numpy.array_equal(frame, expected[f])) for frame in taken)
    assert found == list(range(count))


def test_a_dropped_stream_stops_its_draw():
    # A stream dropped while its large frame is drawn, on another thread than
    # the one that made it, is freed without waiting for the frame to end.
    streams = [vorlane.stream(canvas_width=1500, canvas_height=1500, dot_shape="gaussian", dot_size=40, seed=3)]

    def drop():
        streams.clear()

    dropper = threading.Thread(target=drop)
    dropper.start()
    dropper.join()
    assert streams == []


def test_pairs_live_their_frames_in_place_with_an_exact_signal_count(renderer, tmp_path):
    # From the pairs file's frame column: each pair (a column of the file) keeps
    # its place for exactly 4 frames (the first ones fewer, staggered), and
    # every frame has round-half-even(drawn * 30 / 100) signal pairs.
    lifetime, count = 4, 16
    done = renderer("--canvas-width=140", "--canvas-height=120", "--seed=77", "--dot-shape=disc", "--sn-ratio=30",
                    "--coherence-rule=exact", f"--lifetime={lifetime}", f"--frames={count}",
                    f"--out={tmp_path / 's.npy'}", f"--pairs={tmp_path / 'p.csv'}",
                    f"--manifest={tmp_path / 'manifest.csv'}")
    assert done.returncode == 0, done.stderr
    with open(tmp_path / "p.csv", newline="") as file:
        rows = list(csv.DictReader(file))
    places, signal, drawn = {}, {}, {}
    for row in rows:
        f, slot = int(row["frame"]), int(row["column"])
        places.setdefault(slot, []).append((row["dot_x"], row["dot_y"], row["angle"]))
        signal.setdefault(slot, set()).add(row["signal"])
        if row["drawn"] == "1":
            drawn[f] = drawn.get(f, 0) + 1
            signal_count = drawn.setdefault(("signal", f), 0)
            drawn[("signal", f)] = signal_count + (row["signal"] == "1")
    assert len(places) > 50
    for slot, path in places.items():
        assert len(path) == count
        assert len(signal[slot]) == 1, "a pair slot keeps its role"
        lives, run = [], 1
        for f in range(1, count):
            if path[f] == path[f - 1]:
                run += 1
            else:
                lives.append(run)
                run = 1
        assert lives, f"slot {slot} never renewed"
        assert lives[0] == lifetime - slot % lifetime
        assert all(life == lifetime for life in lives[1:]), (slot, lives)
    totals = {drawn[f] for f in range(count)}
    assert len(totals) == 1
    n = totals.pop()
    whole, rest = divmod(n * 30, 100)
    expected = whole + (rest > 50 or (rest == 50 and whole % 2 == 1))  # rounded half to even
    assert all(drawn[("signal", f)] == expected for f in range(count))
    # The manifest: a line per frame of the stack, with the lifetime.
    with open(tmp_path / "manifest.csv", newline="") as file:
        lines = list(csv.DictReader(file))
    assert [line["frame"] for line in lines] == [str(f) for f in range(count)]
    assert {line["lifetime"] for line in lines} == {"4"}
    assert [int(line["signal_pairs_drawn"]) for line in lines] == [expected] * count


def test_refusals():
    with pytest.raises(ValueError, match="needs pairs at exact positions"):
        vorlane.frames(3, lifetime=2)
    with pytest.raises(ValueError, match="from 1 to 100000"):
        vorlane.frames(0)
    with pytest.raises(TypeError, match="^unknown setting 'lifetime'"):
        vorlane.render(lifetime=2)
    with pytest.raises(TypeError, match="'frame_rate'"):
        vorlane.frames(2, frame_rate=30)
