"""The README's Python examples run as written, where they can run here."""
import contextlib
import io
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def python_blocks():
    return re.findall(r"```python\n(.*?)```", README.read_text(encoding="utf-8"), re.S)


def test_the_staircase_example_runs():
    (staircase,) = [block for block in python_blocks() if "staircase" in block or "respond(" in block]
    scope = {}
    with contextlib.redirect_stdout(io.StringIO()) as out:
        exec(compile(staircase, "README staircase", "exec"), scope)
    log = scope["log"]
    assert len(log) == 60 and out.getvalue().startswith("last levels:")
    assert all(0 <= sn <= 100 and 0 <= seed <= 0xFFFFFFFF for _, sn, seed, _ in log)


def test_the_psychopy_conversion_spans_minus_one_to_one():
    import numpy
    import vorlane

    picture = vorlane.render(canvas_width=40, canvas_height=30, seed=3)
    image = numpy.flipud(picture / 127.5 - 1)
    assert image.shape == (30, 40) and set(numpy.unique(image)) == {-1.0, 1.0}
    numpy.testing.assert_array_equal(image[::-1] == -1, picture == 0)
