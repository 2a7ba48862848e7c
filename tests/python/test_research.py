"""The research options and the pairs, against vorlane-render's PNG and pairs files."""
import csv
import warnings

import numpy
import pytest
from PIL import Image

import vorlane
from conftest import command_line

RESEARCH = [
    dict(background=128, polarity="mixed", dot_shape="gaussian", coherence_rule="exact", sn_ratio=37),
    dict(polarity="opposite", contrast="0.5", dot_shape="disc", dot_size=4, stimulus="hyperbolic"),
    dict(polarity="white", background=0, style="lines", stimulus="parallel"),
    dict(aperture_inner=60, aperture_edge=20, fixation=8, field="square", background=200, contrast=0.75),
    dict(pixels_per_degree=40.0, canvas_width="12deg", canvas_height="10deg", block_size_x="0.25deg",
         dot_size="0.1deg", shift_distance="0.25deg", aperture_inner="1.5deg", fixation="0.2deg"),
    dict(viewing_distance="57cm", screen_width="530mm", screen_pixels=1920, canvas_width="10deg",
         canvas_height="8deg", dot_shape="gaussian", dot_size="0.1deg", shift_distance="0.3°"),
    dict(orientation_jitter=12.5, sn_ratio=80, dot_shape="disc"),
    dict(coherence_rule="exact", sn_ratio=0, stimulus="parallel", polarity="mixed"),
]
IDS = ["grey-mixed-gaussian-exact", "opposite-disc", "white-on-black-lines", "annulus-square-field", "degrees",
       "display", "jitter", "exact-zero"]


@pytest.mark.parametrize("settings", RESEARCH, ids=IDS)
def test_research_options_give_the_renderers_picture(rendered_png, settings):
    settings = dict(settings, seed=36000003)
    picture = vorlane.render(**settings)
    assert picture.dtype == numpy.uint8
    numpy.testing.assert_array_equal(picture, rendered_png(**settings))


def test_lengths_in_degrees_are_their_whole_pixels():
    in_degrees = vorlane.render(pixels_per_degree="40", canvas_width="10deg", shift_distance="0.25deg",
                                dot_size="0.0625deg", aperture_inner="1.5deg", seed=5)
    in_pixels = vorlane.render(canvas_width=400, shift_distance=10, dot_size=2, aperture_inner=60, seed=5)
    numpy.testing.assert_array_equal(in_degrees, in_pixels)


def renderer_pairs(renderer, tmp_path, settings):
    out, pairs = tmp_path / "p.png", tmp_path / "p.csv"
    done = renderer(*command_line(settings), f"--out={out}", f"--pairs={pairs}")
    assert done.returncode == 0, done.stderr
    with open(pairs, newline="") as f:
        return list(csv.DictReader(f))


@pytest.mark.parametrize("settings", [dict(), dict(style="lines", field="square", sn_ratio=50)] + RESEARCH,
                         ids=["defaults", "lines-square"] + IDS)
def test_pairs_are_the_renderers_pairs_file(renderer, tmp_path, settings):
    settings = dict(settings, seed=777)
    columns = vorlane.pairs(**settings)
    rows = renderer_pairs(renderer, tmp_path, settings)
    assert list(columns) == list(rows[0])  # the file's columns, in its order
    assert all(len(values) == len(rows) for values in columns.values())
    for name, values in columns.items():
        if name == "polarity":
            assert values.dtype == numpy.uint8
            assert [vorlane.POLARITIES[code] for code in values] == [row[name] for row in rows]
        elif name in ("signal", "drawn", "p1_shown", "p2_shown"):
            assert values.dtype == bool
            assert values.tolist() == [row[name] == "1" for row in rows], name
        elif values.dtype == numpy.float64:
            # The angle, and at exact positions the places.
            assert values.tolist() == [float(row[name]) for row in rows], name
        else:
            assert values.dtype == numpy.int32
            assert values.tolist() == [int(row[name]) for row in rows], name


@pytest.mark.parametrize("stimulus", ["spiral", "parallel", "hyperbolic"])
@pytest.mark.parametrize("field", ["square", "circular"])
def test_the_drawn_pairs_redraw_the_picture(stimulus, field):
    # Black squares of the dot size at both end points of every drawn pair,
    # on white, clipped to the canvas: the engine's picture.
    settings = dict(stimulus=stimulus, field=field, canvas_width=200, canvas_height=150, dot_size=3, sn_ratio=50,
                    seed=31)
    columns = vorlane.pairs(**settings)
    redrawn = numpy.full((150, 200), 255, numpy.uint8)
    drawn = columns["drawn"]
    assert 0 < drawn.sum() < len(drawn) or field == "square"
    for x, y in ((columns["p1_x"], columns["p1_y"]), (columns["p2_x"], columns["p2_y"])):
        for left, top in zip(x[drawn], y[drawn]):
            redrawn[max(top, 0):max(top + 3, 0), max(left, 0):max(left + 3, 0)] = 0
    numpy.testing.assert_array_equal(redrawn, vorlane.render(**settings))


def test_pairs_follow_the_grid_and_the_seed():
    columns, seed = vorlane.pairs(canvas_width=100, canvas_height=60, block_size_x=10, block_size_y=20,
                                  return_seed=True)
    assert len(columns["column"]) == 10 * 3
    # Column by column, rows inner.
    assert columns["column"].tolist() == [c for c in range(10) for _ in range(3)]
    assert columns["row"].tolist() == [r for _ in range(10) for r in range(3)]
    again = vorlane.pairs(canvas_width=100, canvas_height=60, block_size_x=10, block_size_y=20, seed=seed)
    for name in columns:
        numpy.testing.assert_array_equal(columns[name], again[name])


def test_exact_coherence_counts_and_nests_signal_pairs():
    signals = []
    for sn in (0, 1, 37, 50, 99, 100):
        columns = vorlane.pairs(coherence_rule="exact", sn_ratio=sn, seed=12)
        drawn = columns["drawn"]
        signal = columns["signal"] & drawn
        expected = numpy.round(drawn.sum() * sn / 100)  # numpy rounds half to even
        assert signal.sum() == expected, sn
        signals.append(signal)
    for lower, higher in zip(signals, signals[1:]):
        assert not (lower & ~higher).any()


def test_a_grid_without_cells_has_no_pairs():
    columns = vorlane.pairs(canvas_width=5, block_size_x=10, seed=1)
    assert all(len(values) == 0 for values in columns.values())
    assert columns["polarity"].dtype == numpy.uint8


def test_the_renderers_warnings_are_user_warnings():
    with pytest.warns(UserWarning, match="^sn_ratio: -10 is below 0"):
        vorlane.render(sn_ratio=-10, seed=1)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="^shift_distance: 1000 puts every partner point outside the canvas"):
            vorlane.pairs(stimulus="parallel", shift_distance=1000, seed=1)
        vorlane.render(seed=1)  # no warning for sound settings


@pytest.mark.parametrize(
    "settings,keyword",
    [
        (dict(phi="abc"), "phi"),
        (dict(block_size_x=0), "block_size_x"),
        (dict(canvas_width=0), "canvas_width"),
        (dict(background=300), "background"),
        (dict(contrast="x"), "contrast"),
        (dict(shift_distance="1deg"), "shift_distance"),
        (dict(polarity="grey"), "polarity"),
        (dict(dot_shape="star"), "dot_shape"),
        (dict(coherence_rule="some"), "coherence_rule"),
        (dict(orientation_jitter="wide"), "orientation_jitter"),
    ],
    ids=lambda v: v if isinstance(v, str) else None,
)
def test_a_refused_value_names_its_keyword_where_the_renderer_names_its_option(renderer, settings, keyword):
    with pytest.raises(ValueError) as error:
        vorlane.pairs(**settings, seed=1)
    message = str(error.value)
    assert message.startswith(keyword + ": ")
    done = renderer(*command_line(settings), "--seed=1", "--out=unused.png")
    assert done.returncode in (1, 2) and "--" + keyword.replace("_", "-") + ": " in done.stderr


@pytest.mark.parametrize("keyword", ["pairs", "version", "out", ""])  # "" would spell "--"
def test_file_and_program_options_are_no_keywords_of_pairs(keyword):
    with pytest.raises(TypeError, match=f"^unknown setting '{keyword}'"):
        vorlane.pairs(**{keyword: "x"})


def test_a_run_of_calls_is_the_renderers_set(renderer, tmp_path):
    # Calls that change only the type, the SN ratio and the seed, as a
    # staircase makes them, then other settings and back: each picture is the
    # one of the renderer's set for its type, level and seed.
    common = dict(background=100, polarity="opposite", dot_shape="disc", coherence_rule="exact")
    done = renderer(*command_line(common), "--stimulus=spiral,hyperbolic", "--sn-ratio=0:100:25", "--repeat=2",
                    "--seed=4000", f"--out={tmp_path}/{{stimulus}}_{{sn}}_{{seed}}.png")
    assert done.returncode == 0, done.stderr
    calls = [(stimulus, sn, seed) for stimulus in ("hyperbolic", "spiral") for sn in (100, 25, 50, 0, 75)
             for seed in reversed(vorlane.seeds(4000, 2))]
    for k, (stimulus, sn, seed) in enumerate(calls):
        if k % 7 == 3:
            vorlane.render(seed=seed, dot_size=5)  # other settings in between
        picture = vorlane.render(**common, stimulus=stimulus, sn_ratio=sn, seed=seed)
        expected = numpy.asarray(Image.open(tmp_path / f"{stimulus}_{sn}_{seed}.png").convert("L"))
        numpy.testing.assert_array_equal(picture, expected, err_msg=f"{stimulus} {sn} {seed}")


def test_the_display_gives_the_pixels_per_degree_the_manifest_records(renderer, tmp_path):
    # 1920 pixels over 53 cm seen from 57 cm: 2 * 570 * tan(0.5 deg) * 1920 / 530.
    display = dict(viewing_distance="57cm", screen_width="53cm", screen_pixels=1920)
    common = dict(canvas_width="8deg", canvas_height="6deg", dot_shape="disc", shift_distance="0.25deg", seed=12)
    done = renderer(*command_line({**display, **common}), "--repeat=2", f"--out={tmp_path}/p{{n}}.png")
    assert done.returncode == 0, done.stderr
    with open(tmp_path / "manifest.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert [r["pixels_per_degree"] for r in rows] == ["36.04031739700536"] * 2
    display_columns = ("viewing_distance_mm", "screen_width_mm", "screen_pixels")
    assert tuple(rows[0][column] for column in display_columns) == ("570", "530", "1920")
    by_number = vorlane.render(**common, pixels_per_degree="36.04031739700536")
    numpy.testing.assert_array_equal(vorlane.render(**common, **display), by_number)
    with pytest.raises(ValueError, match="cm or mm"):
        vorlane.render(viewing_distance=57, screen_width="53cm", screen_pixels=1920)
