"""The same mistakes, from one table, given to the Python module and to the
command line: the module says the table's message with the keyword spelled
its way, the command line names the option and says the same thing."""
import json
import os
import pathlib
import re
import subprocess

import numpy
import pytest
import vorlane

TABLE = json.loads((pathlib.Path(__file__).parent.parent / "front_door" / "mistakes.json").read_text("utf-8"))
CASES = TABLE["cases"]
ERRORS = {"unknownSetting": TypeError, "badValue": ValueError, "outOfMemory": MemoryError}


def call(case):
    function = getattr(vorlane, case["call"])
    if case["call"] == "frames":
        return function(case["n"], **case["settings"])
    return function(**case["settings"])


@pytest.mark.parametrize("case", CASES, ids=lambda c: c["message"][:40])
def test_the_module_says_the_table_s_message(case):
    with pytest.raises(ERRORS[case["kind"]]) as raised:
        call(case)
    assert str(raised.value) == case["message"]


@pytest.mark.parametrize("case", [c for c in CASES if c["cli"]], ids=lambda c: c["cli"][:40])
def test_the_command_line_names_the_option_and_says_the_same(case, tmp_path):
    args = [] if "seed" in case["settings"] else ["--seed", "1"]
    if case["call"] == "frames":
        args += ["--frames", str(case["n"]), "--out", str(tmp_path / "f{frame}.png")]
    else:
        args += ["--out", str(tmp_path / "p.png")]
    if case["call"] == "pairs":
        args += ["--pairs", str(tmp_path / "p.csv")]
    for keyword, value in case["settings"].items():
        args.append(f"--{keyword.replace('_', '-')}={value}")
    done = subprocess.run([os.environ["VORLANE_RENDER"], *args], capture_output=True, text=True)
    assert done.returncode in (1, 2)
    assert done.stderr.split("\n")[0] == "vorlane-render: " + case["cli"]
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize(
    "value, error, message",
    [
        (numpy.array([5, 6]), TypeError, "canvas_width: must be str, int or float, not ndarray"),
        (numpy.bool_(True), TypeError, "canvas_width: must be str, int or float, not bool_"),
        (True, TypeError, "canvas_width: must be str, int or float, not bool"),
        ("6\udc800", ValueError, "canvas_width: the text holds a character that is not Unicode text (a lone surrogate)"),
    ],
    ids=["array", "numpy bool", "bool", "lone surrogate"],
)
def test_a_value_no_setting_takes_is_refused_naming_its_keyword(value, error, message):
    with pytest.raises(error) as raised:
        vorlane.render(canvas_width=value)
    assert str(raised.value) == message


ROOT = pathlib.Path(__file__).parent.parent.parent


def words_between(text, start, end):
    """The names listed in text after start and before end, in order."""
    listed = text.split(start, 1)[1].split(end, 1)[0]
    return re.findall(r"[a-z][a-z0-9_]*[a-z0-9]", listed.replace("%", " ").replace("`", " "))


def test_every_list_of_settings_and_columns_is_the_table_s():
    # The docstrings are made from the table: they are the reference here.
    keywords = words_between(" ".join(vorlane.render.__doc__.split()), "options with underscores:", ". Each")
    columns = list(vorlane.pairs(seed=1, canvas_width=30, canvas_height=30).keys())
    assert "positions" in keywords and "min_distance" in keywords and "density" in keywords
    assert [line.split()[0] for line in vorlane.pairs.__doc__.split("\n") if re.match(r"  \w+ \(", line)] == columns
    # Every picture option of --help (and so of the manual page, made from it) is a keyword, and no other.
    help_text = subprocess.run([os.environ["VORLANE_RENDER"], "--help"], capture_output=True, text=True).stdout
    for keyword in keywords:
        assert "  --" + keyword.replace("_", "-") in help_text
    pairs_help = " ".join(help_text.split("--pairs FILE", 1)[1].split("--manifest", 1)[0].split())
    assert [c for c in re.findall(r"(\w+): ", pairs_help) if c in columns] == columns
    readme = "\n".join(page.read_text("utf-8") for page in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))])
    assert words_between(readme, "picture options with underscores:", ". Both") == keywords
    assert re.search(r"`(column,row,[a-z_0-9,]+)`", readme).group(1).split(",") == columns
    octave_render = (ROOT / "octave" / "vorlane_render.m").read_text("utf-8")
    assert words_between(octave_render, "with underscores, in any case:", "(vorlane-render --help") == keywords
    octave_pairs = (ROOT / "octave" / "vorlane_pairs.m").read_text("utf-8")
    block = octave_pairs.split("in its order:", 1)[1].split("Takes the settings", 1)[0]
    named = [w for w in re.findall(r"\b[a-z][a-z0-9_]*\b", block) if w in columns]
    assert list(dict.fromkeys(named)) == columns  # in order, each at its first mention
    assert "lifetime" in (ROOT / "octave" / "vorlane_frames.m").read_text("utf-8")


def test_no_front_end_includes_an_engine_header():
    # The front ends reach the core through vorlane/vorlane.h alone; the
    # engine's headers are the core's business.
    engine = {path.name for path in (ROOT / "engine").glob("*.h")}
    for folder, pattern in [("python", "*.cpp"), ("python", "*.h"), ("web/module", "*.cpp"), ("octave", "*.cpp"),
                            ("octave", "*.h")]:
        for source in (ROOT / folder).glob(pattern):
            included = set(re.findall(r'#include "([^"]+)"', source.read_text("utf-8")))
            assert included & engine == set(), source
    for folder in ["web/module", "octave"]:
        for source in (ROOT / folder).glob("*.cpp"):
            core = set(re.findall(r'#include "([^"]+)"', source.read_text("utf-8"))) - {"mex.h"}
            assert {name for name in core if not name.startswith("vorlane/")} <= {"mex_call.h", "picture_arrays.h"}, source


def test_frames_larger_than_any_memory_are_refused_before_drawing():
    # 2.5 TB: numpy refuses the array, made before the first frame is drawn.
    with pytest.raises(MemoryError):
        vorlane.frames(100000, canvas_width=5000, canvas_height=5000)
