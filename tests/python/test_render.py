"""vorlane.render against the PNG files of vorlane-render."""
import itertools
import os
import shutil
import subprocess
import sys
import threading

import numpy
import pytest

import vorlane
from conftest import command_line

COMBINATIONS = list(itertools.product(["spiral", "parallel", "hyperbolic"], ["dots", "lines"], ["square", "circular"]))


@pytest.mark.parametrize("stimulus,style,field", COMBINATIONS)
def test_every_type_style_and_field_is_the_renderers_picture(rendered_png, stimulus, style, field):
    settings = dict(stimulus=stimulus, style=style, field=field, sn_ratio=60, seed=1234567)
    picture = vorlane.render(**settings)
    assert picture.dtype == numpy.uint8 and picture.shape == (600, 600)
    assert set(numpy.unique(picture)) == {0, 255}
    numpy.testing.assert_array_equal(picture, rendered_png(**settings))


@pytest.mark.parametrize(
    "settings",
    [
        # A canvas that is not square (rows x columns), cells that do not fill it,
        # and numbers written as the window's fields take them.
        dict(canvas_width=123, canvas_height=77, block_size_x=7, block_size_y="$5", dot_size=3, seed=0),
        dict(shift_distance=" 25", phi="$1F", sn_ratio="37", style="lines", seed=4294967295),
        dict(phi=-30, sn_ratio=" -10", block_size_x="+12", canvas_height="$FFF", canvas_width=20, seed=99),
        dict(stimulus="parallel", shift_distance=1000, dot_size=1, field="square", seed=86399999),
        dict(stimulus="hyperbolic", canvas_width="0x40", canvas_height=1, block_size_y=1, seed=42),
    ],
    ids=["small-canvas", "field-texts", "signs", "far-partners", "one-row"],
)
@pytest.mark.filterwarnings("ignore::UserWarning")  # SN below 0, partners off the canvas: as the renderer warns
def test_any_settings_give_the_renderers_picture(rendered_png, settings):
    numpy.testing.assert_array_equal(vorlane.render(**settings), rendered_png(**settings))


def test_numpy_integers_and_texts_are_the_same_setting():
    assert numpy.array_equal(
        vorlane.render(sn_ratio=numpy.int64(35), dot_size="$3", seed=7),
        vorlane.render(sn_ratio="35", dot_size=3, seed=numpy.uint32(7)),
    )


def test_a_returned_seed_makes_the_picture_again():
    picture, seed = vorlane.render(sn_ratio=50, return_seed=True)
    assert isinstance(seed, int) and 0 <= seed <= 0xFFFFFFFF
    numpy.testing.assert_array_equal(vorlane.render(sn_ratio=50, seed=seed), picture)
    same, given = vorlane.render(sn_ratio=50, seed=seed, return_seed=True)
    assert given == seed
    numpy.testing.assert_array_equal(same, picture)
    # Other seeds give other dot fields.
    assert not numpy.array_equal(vorlane.render(sn_ratio=50, seed=(seed + 1) % 2**32), picture)


def test_seeds_drawn_back_to_back_differ():
    # Drawn from the system's entropy source as the renderer draws them, not
    # read from a clock: calls in the same millisecond (a loop, two threads)
    # still get different dot fields.
    seeds = {vorlane.render(canvas_width=8, canvas_height=8, return_seed=True)[1] for _ in range(20)}
    assert len(seeds) == 20


def test_threads_drawing_at_once_give_the_pictures_of_one_at_a_time():
    settings = [dict(stimulus=s, style=st, seed=1000 + i, sn_ratio=10 * i) for i, (s, st) in
                enumerate(itertools.product(["spiral", "parallel", "hyperbolic"], ["dots", "lines"]))]
    expected = [vorlane.render(**s) for s in settings]
    results = {}
    start = threading.Barrier(4)

    def work(worker):
        start.wait()
        for round_ in range(5):
            for i, s in enumerate(settings):
                results[worker, round_, i] = vorlane.render(**s)

    threads = [threading.Thread(target=work, args=(w,)) for w in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 4 * 5 * len(settings)
    for (worker, round_, i), picture in results.items():
        assert numpy.array_equal(picture, expected[i]), (worker, round_, settings[i])


@pytest.mark.parametrize(
    "settings",
    [
        dict(phi="abc"),
        dict(sn_ratio="0.5"),
        dict(canvas_width=" "),
        dict(block_size_x=0),
        dict(block_size_y="$"),
        dict(dot_size="99999999999"),
        dict(stimulus="circle"),
        dict(style="dot"),
        dict(field="round"),
        dict(seed=-1),
        dict(seed=2**32),
        dict(seed="12a"),
    ],
    ids=lambda s: f"{next(iter(s))}={next(iter(s.values()))!r}",
)
def test_a_refused_value_names_its_keyword_and_keeps_the_windows_message(renderer, settings):
    keyword = next(iter(settings))
    settings = dict(dict(seed=1), **settings)
    with pytest.raises(ValueError) as error:
        vorlane.render(**settings)
    message = str(error.value)
    assert message.startswith(keyword + ": "), message
    assert "--" not in message
    done = renderer(*command_line(settings), "--out=unused.png")
    assert done.returncode in (1, 2)
    # The window's own words, where the renderer gives them, come along.
    for part in ("は数値ではありません", "ゼロによる除算", "システム リソースが足りません"):
        assert (part in message) == (part in done.stderr), (message, done.stderr)


def test_a_text_that_is_not_a_number_reads_in_plain_english_then_the_windows_words():
    with pytest.raises(ValueError) as error:
        vorlane.render(sn_ratio=0.5, seed=1)
    assert str(error.value) == "sn_ratio: '0.5' is not a whole number ('0.5' は数値ではありません)"
    with pytest.raises(ValueError) as error:
        vorlane.render(block_size_x=0, seed=1)
    assert str(error.value) == "block_size_x: a block size of 0 divides the canvas into no cells (ゼロによる除算)"


def test_the_first_refused_field_is_the_one_the_window_reports():
    with pytest.raises(ValueError, match="'b'"):
        vorlane.render(phi="a", block_size_x="b", seed=1)


@pytest.mark.parametrize(
    "settings,message",
    [
        (dict(sn_ratio="0:100:5"), "range of levels"),
        (dict(stimulus="spiral,parallel"), "one stimulus type"),
    ],
)
def test_settings_of_a_set_are_refused_for_one_picture(settings, message):
    with pytest.raises(ValueError, match=message):
        vorlane.render(**settings)


@pytest.mark.parametrize(
    "settings",
    [
        dict(colour="red"),
        dict(canvaswidth=600),
        {"canvas-width": 600},
        {"--canvas-width": 600},
        {"canvas_width=1": 600},
        dict(out="x.png"),
        dict(manifest="m.csv"),
        dict(repeat=2),
        dict(help=1),
    ],
    ids=lambda s: next(iter(s)),
)
def test_a_keyword_that_is_no_picture_setting_raises_type_error(settings):
    name = next(iter(settings))
    with pytest.raises(TypeError, match=f"^unknown setting '{name}'"):
        vorlane.render(**settings)


@pytest.mark.parametrize("value", [None, True, 1.5j, [600], b"600"], ids=repr)
def test_a_value_of_another_type_raises_type_error(value):
    with pytest.raises(TypeError, match="canvas_width"):
        vorlane.render(canvas_width=value)
    with pytest.raises(TypeError, match="return_seed"):
        vorlane.render(return_seed=1)


def test_a_whole_float_is_a_whole_number_and_any_other_is_refused():
    expected = vorlane.render(canvas_width=600, sn_ratio=50, phi=60, seed=3)
    numpy.testing.assert_array_equal(
        vorlane.render(canvas_width=600.0, sn_ratio=50.0, phi=numpy.float64(60), seed=3.0), expected
    )
    numpy.testing.assert_array_equal(vorlane.render(sn_ratio=numpy.float32(50), seed=3), expected)
    for keyword, value in [("sn_ratio", 0.5), ("canvas_width", 600.25), ("phi", float("nan")), ("dot_size", 1e300)]:
        with pytest.raises(ValueError, match=f"^{keyword}: "):
            vorlane.render(**{keyword: value}, seed=3)
    with pytest.raises(ValueError, match="^seed: '1.5' is not a whole number from 0 to 4294967295$"):
        vorlane.render(seed=1.5)


def test_a_keyword_that_is_no_picture_setting_is_a_type_error():
    for keyword in ["jobs", "out", "repeat", "manifest", "help"]:
        with pytest.raises(TypeError, match=f"^unknown setting '{keyword}'"):
            vorlane.render(**{keyword: 7})
    with pytest.raises(TypeError, match="did you mean 'sn_ratio'"):
        vorlane.render(sn=50)


@pytest.mark.skipif(shutil.which("strace") is None, reason="strace is not installed (scripts/setup installs it)")
def test_drawing_a_picture_touches_no_file(tmp_path):
    # Between two marks, the calls that draw (plain and research pictures,
    # given seeds and one from the entropy source) make no system call on the
    # file system: no file is opened, looked up or tried.
    script = (
        "import os, vorlane\n"
        "vorlane.render(seed=1); vorlane.render(seed=1, background=128, dot_shape='gaussian')\n"
        "os.write(2, b'<<start>>')\n"
        "for k in range(3):\n"
        "    vorlane.render(seed=k, sn_ratio=50)\n"
        "    vorlane.render(seed=k, sn_ratio=50, stimulus='parallel', background=128, dot_shape='gaussian')\n"
        "    vorlane.pairs(seed=k, sn_ratio=50, coherence_rule='exact')\n"
        "vorlane.render(sn_ratio=50)\n"
        "os.write(2, b'<<end>>')\n"
    )
    log = tmp_path / "calls"
    done = subprocess.run(
        ["strace", "-f", "-qq", "-e", "trace=%file,write", "-o", str(log), sys.executable, "-c", script],
        capture_output=True,
        env=dict(os.environ),
    )
    assert done.returncode == 0, done.stderr
    calls = log.read_text().splitlines()
    start = next(i for i, line in enumerate(calls) if "<<start>>" in line)
    end = next(i for i, line in enumerate(calls) if "<<end>>" in line)
    touched = [line for line in calls[start + 1 : end] if "write(" not in line]
    assert touched == []


def run_python(script):
    """Runs a script with this build's module in a fresh interpreter; returns its standard output."""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_ctrl_c_ends_a_long_draw_at_once():
    # A picture that takes seconds to draw (4000 x 4000, Gaussian dots of 40):
    # Ctrl-C a moment into it raises KeyboardInterrupt within moments, not
    # when the draw is done (the bound is far above the few milliseconds it
    # takes and far below the draw). The module works on after it.
    script = (
        "import os, signal, threading, time, vorlane\n"
        "settings = dict(canvas_width=4000, canvas_height=4000, dot_shape='gaussian', dot_size=40, background=128)\n"
        "sent = []\n"
        "def ctrl_c():\n"
        "    time.sleep(0.3); sent.append(time.perf_counter()); os.kill(os.getpid(), signal.SIGINT)\n"
        "threading.Thread(target=ctrl_c).start()\n"
        "try:\n"
        "    vorlane.render(**settings, seed=1)\n"
        "    print('finished')\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', time.perf_counter() - sent[0])\n"
        "print(vorlane.render(seed=1).shape)\n"
    )
    lines = run_python(script).split("\n")
    assert lines[0].startswith("interrupted"), lines
    assert float(lines[0].split()[1]) < 1.0
    assert lines[1] == "(600, 600)"


def test_ctrl_c_interrupts_the_main_thread_alone():
    # A draw on another thread while Ctrl-C stops the main thread's: the main
    # thread's call raises KeyboardInterrupt, the other thread's draw finishes
    # with its picture, as Python interrupts only its main thread.
    script = (
        "import os, signal, threading, time, vorlane\n"
        "settings = dict(canvas_width=4000, canvas_height=4000, dot_shape='gaussian', dot_size=40, background=128)\n"
        "other = []\n"
        "def draw():\n"
        "    try:\n"
        "        other.append(vorlane.render(**settings, seed=2).shape)\n"
        "    except BaseException as error:\n"
        "        other.append(type(error).__name__)\n"
        "worker = threading.Thread(target=draw)\n"
        "worker.start()\n"
        "def ctrl_c():\n"
        "    time.sleep(0.3); os.kill(os.getpid(), signal.SIGINT)\n"
        "threading.Thread(target=ctrl_c).start()\n"
        "try:\n"
        "    vorlane.render(**settings, seed=1)\n"
        "    print('finished')\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted')\n"
        "worker.join()\n"
        "print(other[0])\n"
    )
    assert run_python(script).split("\n")[:2] == ["interrupted", "(4000, 4000)"]


def test_the_memory_of_a_large_picture_is_given_back():
    script = (
        "import vorlane\n"
        "def resident():\n"
        "    for line in open('/proc/self/status'):\n"
        "        if line.startswith('VmRSS:'): return int(line.split()[1]) * 1024\n"
        "vorlane.render(seed=1)\n"
        "before = resident()\n"
        "picture = vorlane.render(canvas_width=4000, canvas_height=4000, dot_shape='gaussian', background=128, seed=1)\n"
        "del picture\n"
        "vorlane.render(seed=2)\n"
        "print(resident() - before)\n"
    )
    # The picture and its levels take 160 MB while it is drawn, and the
    # thread's drawer keeps them for a next picture of that size; once a much
    # smaller picture follows, the process holds little more than before.
    assert int(run_python(script)) < 32 * 2**20
