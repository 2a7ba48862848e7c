"""The README's Python examples run as written, where they can run here."""
import contextlib
import io
import pathlib
import re

import numpy
import pytest

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def python_blocks():
    text = README.read_text(encoding="utf-8")
    section = text[text.index("## Stimuli at run time"):text.index("## Speed")]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def run(block, scope):
    with contextlib.redirect_stdout(io.StringIO()) as out:
        exec(compile(block, "README", "exec"), scope)
    return out.getvalue()


def test_the_examples_are_the_staircase_the_conversions_and_psychopy():
    staircase, conversions, psychopy, frames = python_blocks()
    assert "respond(" in staircase and "flipud" in conversions and "from psychopy" in psychopy
    assert "psychopy" not in staircase + conversions  # what the tests run needs no PsychoPy
    assert "vorlane.stream(" in frames and "from psychopy" in frames


def test_the_staircase_runs():
    staircase = python_blocks()[0]
    scope = {}
    assert run(staircase, scope).startswith("last levels:")
    log = scope["log"]
    assert len(log) == 60
    assert all(0 <= sn <= 100 and 0 <= seed <= 0xFFFFFFFF for _, sn, seed, _ in log)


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
    scope = {"settings": settings, "seed": 21}
    exec(compile("import vorlane", "README", "exec"), scope)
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
    root = README.parents[0]
    text = README.read_text(encoding="utf-8")
    guide = text[text.index("## A guide to the code"):text.index("## Layout")]
    folders = ["", "engine", "ui", "render", "render/core", "render/files", "render/include/vorlane", "python",
               "web", "web/module", "octave", "tools", "tests/engine", "cmake", "scripts"]
    names = re.findall(r"`([\w./-]+\.(?:h|cpp|js|m|html|inc|cmake))`", guide)
    assert len(names) > 60
    missing = [n for n in names if not any((root / folder / n).is_file() for folder in folders)]
    assert missing == []
