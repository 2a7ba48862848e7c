"""The examples of the README's pages run as written, where they can run here; the code guide names real files."""
import contextlib
import io
import pathlib
import re

import numpy
import pytest

import vorlane

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOCS = ROOT / "docs"


def python_blocks():
    return re.findall(r"```python\n(.*?)```", (DOCS / "python.md").read_text(encoding="utf-8"), re.S)


def run(block, scope):
    with contextlib.redirect_stdout(io.StringIO()) as out:
        exec(compile(block, "python.md", "exec"), scope)
    return out.getvalue()


def test_the_examples_are_the_staircase_the_conversions_and_psychopy():
    staircase, conversions, psychopy, frames = python_blocks()
    assert "respond(" in staircase and "flipud" in conversions and "from psychopy" in psychopy
    assert "psychopy" not in staircase + conversions  # what the tests run needs no PsychoPy
    assert "vorlane.stream(" in frames and "from psychopy" in frames


def test_the_staircase_runs():
    staircase = python_blocks()[0]
    scope = {}
    printed = run(staircase, scope)
    assert printed.startswith("last levels:")
    threshold = float(re.search(r"threshold estimate: ([0-9.]+)", printed).group(1))
    assert 0 < threshold < 60
    log = scope["log"]
    assert len(log) == 60
    # Derived seeds, all different, at exact positions.
    assert [seed for _, _, seed, _ in log] == vorlane.seeds(36000000, 60)
    assert scope["settings"]["positions"] == "exact"


def test_the_first_threshold_set_is_drawn_at_exact_positions(renderer, tmp_path):
    text = (DOCS / "render.md").read_text(encoding="utf-8")
    section = text[text.index("## A full coherence-threshold set"):]
    command = re.search(r"build/render/vorlane-render (.*?)\n```", section, re.S).group(1)
    args = [arg.strip("'") for arg in command.replace("\\\n", " ").split()]
    assert "--positions" in args and args[args.index("--positions") + 1] == "exact"
    # The README's command with fewer levels and repeats, into a folder here.
    args[args.index("--sn-ratio") + 1] = "0:100:100"
    args[args.index("--repeat") + 1] = "2"
    args[args.index("--out") + 1] = str(tmp_path / "{stimulus}_sn{sn}_{n}.png")
    done = renderer(*args)
    assert done.returncode == 0, done.stderr
    assert "vary in mean luminance" not in done.stderr


@pytest.mark.parametrize(
    "settings,levels",
    [
        (dict(), {-1.0: 0}),                                       # black squares on white
        (dict(background=0, polarity="white"), {1.0: 255}),        # white squares on black
        (dict(background=128, polarity="opposite"), {-1.0: 0, 1.0: 255}),
        (dict(background=128, polarity="mixed"), {-1.0: 0, 1.0: 255}),
    ],
    ids=["black", "white", "opposite", "mixed"],
)
def test_the_psychopy_conversions_redraw_the_picture(settings, levels):
    staircase, conversions, _ = python_blocks()[:3]
    scope = {"settings": dict(settings, positions="pixels"), "seed": 21}
    exec(compile("import vorlane", "python.md", "exec"), scope)
    run(conversions, scope)
    picture, image, xys, colors = (scope[name] for name in ("picture", "image", "xys", "colors"))
    # ImageStim's image: -1 to 1, first row at the bottom.
    numpy.testing.assert_array_equal(numpy.flipud(image), picture / 127.5 - 1)
    # Each dot centre lies in its square (3 x 3 pixels around the centre pixel)
    # and has the colour the picture shows there, unless a later dot of the
    # other colour covers that pixel.
    height, width = picture.shape
    columns = numpy.floor(xys[:, 0] + width / 2).astype(int)
    rows = numpy.floor(height / 2 - xys[:, 1]).astype(int)
    inside = (columns >= 0) & (columns < width) & (rows >= 0) & (rows < height)
    assert inside.mean() > 0.9
    shown = picture[rows[inside], columns[inside]]
    expected = numpy.vectorize(levels.get)(colors[inside, 0])
    agree = (shown == expected).mean()
    assert agree == 1.0 if len(levels) == 1 else agree > 0.95
    assert set(numpy.unique(colors)) == set(levels)


def test_every_file_the_code_guide_names_exists():
    # A name in backquotes that ends in a source extension is a file of the
    # tree: at the path given, or in the folder of the part of the guide that
    # names it (the engine's, the core's, ...).
    root = ROOT
    text = (DOCS / "code.md").read_text(encoding="utf-8")
    guide = text[:text.index("\n# Layout")]
    folders = ["", "engine", "ui", "render", "render/core", "render/files", "render/include/vorlane", "python",
               "web", "web/module", "octave", "tools", "tests/engine", "cmake", "scripts"]
    names = re.findall(r"`([\w./-]+\.(?:h|cpp|js|m|html|inc|cmake))`", guide)
    assert len(names) > 60
    missing = [n for n in names if not any((root / folder / n).is_file() for folder in folders)]
    assert missing == []


def test_the_psychopy_conversion_puts_every_element_on_its_dot():
    # With the README's own settings (Gaussian dots at exact positions, mixed
    # polarity on grey): each element's centre is the exact centre of a shown
    # dot, so the picture there lies on its colour's side of the background,
    # but where a dot of the other colour overlaps it.
    staircase, conversions, _ = python_blocks()[:3]
    scope = {}
    run(staircase, scope)
    run(conversions, scope)
    picture, xys, colors = (scope[name] for name in ("picture", "xys", "colors"))
    height, width = picture.shape
    columns = numpy.floor(xys[:, 0] + width / 2).astype(int)
    rows = numpy.floor(height / 2 - xys[:, 1]).astype(int)
    assert len(xys) > 1000 and ((columns >= 0) & (columns < width) & (rows >= 0) & (rows < height)).all()
    level = picture[rows, columns].astype(float) - 128
    assert (numpy.sign(level) == colors[:, 0]).mean() > 0.9
    pairs = vorlane.pairs(**scope["trial_settings"])
    assert len(xys) == int(pairs["p1_shown"].sum() + pairs["p2_shown"].sum())
