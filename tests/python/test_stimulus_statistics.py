"""Research pictures at exact positions, as statistics over many pictures.

The level and the type change only the orientation of the pairs: the density
of the shown dots against the radius, the mean level, the RMS contrast and
the number of dots shown are the same at SN 0 and 100 and for all three types;
the pattern, the aperture and the fixation mark are centred on the canvas's
centre; signal pairs have the asked orientation and noise pairs uniform ones;
pictures of consecutive set seeds share no structure.

Marked `statistical`: `python3 -m pytest -m statistical tests/python` runs
these alone (CTest: `ctest -L statistical`). Every seed is fixed.
"""
import functools
import math

import numpy
import pytest
from scipy import spatial, stats

import vorlane

pytestmark = pytest.mark.statistical

# The README's set in degrees, and the defaults with Gaussian dots; both draw
# at exact positions (the default for Gaussian dots), with a shift of 10 pixels.
SETTINGS = {
    "degrees": dict(pixels_per_degree=40, canvas_width="12deg", canvas_height="12deg", block_size_x="0.25deg",
                    block_size_y="0.25deg", dot_size="0.1deg", shift_distance="0.25deg", phi=90, background=128,
                    polarity="mixed", dot_shape="gaussian", aperture_inner="1.5deg", aperture_edge="0.5deg",
                    fixation="0.2deg", coherence_rule="exact"),
    "gaussian-defaults": dict(dot_shape="gaussian"),
}
# Per setting: canvas side, field radius (height / 2), central hole (the
# manifest's central_hole: the inner aperture plus the shift, or two and a
# half shifts, whichever is larger), inner aperture, shift, phi.
GEOMETRY = {
    "degrees": dict(side=480, radius=240.0, central=70.0, inner=60.0, shift=10.0, phi=90.0),
    "gaussian-defaults": dict(side=600, radius=300.0, central=25.0, inner=0.0, shift=10.0, phi=60.0),
}
TYPES = ("spiral", "parallel", "hyperbolic")
LEVELS = (0, 100)
GROUPS = [(t, sn) for t in TYPES for sn in LEVELS]
PICTURES = 200  # per group
SEED = 20260417

# Power. The groups are independent: each draws its own 200 seeds. Of the 20
# measures (17 radial density bins, mean level, RMS contrast, dots shown),
# each is tested across the 6 groups at p < 0.01 / 20 (Bonferroni). At that
# level one-way ANOVA on 6 x 200 pictures detects, with 80 % power, one group
# whose mean is 0.40 standard deviations (of the measure across pictures) off
# the others, or the SN-0 groups 0.30 SD apart from the SN-100 groups
# (noncentral F); Kruskal-Wallis, used here since levels clip and counts are
# discrete, has 0.955 of ANOVA's efficiency for normal measures and more for
# heavier tails. For the dots shown, 0.40 SD is about 0.4 % of the count.
ALPHA = 0.01
MEASURES = 20


def radial_edges(g):
    """17 bins from the central hole to a shift inside the field's edge (pairs
    are drawn whole: within half a shift of an edge the density against the
    radius follows the orientations): four of half a shift at each end, where
    a fault of the geometry would show, nine between."""
    c, r, h = g["central"], g["radius"] - g["shift"], g["shift"] / 2
    inner = [c + k * h for k in range(5)]
    outer = [r - k * h for k in range(4, -1, -1)]
    return numpy.concatenate([inner[:-1], numpy.linspace(inner[-1], outer[0], 10)[:-1], outer])


def shown_places(columns):
    """The places of the shown dots, as an n x 2 array."""
    p1 = numpy.column_stack([columns["p1_x"], columns["p1_y"]])[columns["p1_shown"]]
    p2 = numpy.column_stack([columns["p2_x"], columns["p2_y"]])[columns["p2_shown"]]
    return numpy.concatenate([p1, p2])


def all_places(columns):
    return (numpy.concatenate([columns["p1_x"], columns["p2_x"]]),
            numpy.concatenate([columns["p1_y"], columns["p2_y"]]),
            numpy.concatenate([columns["p1_shown"], columns["p2_shown"]]))


def orientation(columns):
    """Each pair's orientation, P2 to P1, in degrees 0..180, image coordinates (y down)."""
    return numpy.degrees(numpy.arctan2(columns["p1_y"] - columns["p2_y"], columns["p1_x"] - columns["p2_x"])) % 180


def ray_angle(columns, centre):
    """The angle of the ray from the centre through each pair's midpoint, in degrees."""
    mx = (columns["p1_x"] + columns["p2_x"]) / 2 - centre
    my = (columns["p1_y"] + columns["p2_y"]) / 2 - centre
    return numpy.degrees(numpy.arctan2(my, mx))


def expected_orientation(stimulus, ray, turn):
    """The orientation a pair of that turn has at that ray (exact_pairs.cpp):
    the half vector along the ray (along x for the parallel pattern), turned
    by -turn in image coordinates, or for the hyperbolic pattern mirrored."""
    if stimulus == "parallel":
        return (-turn) % 180
    if stimulus == "spiral":
        return (ray - turn) % 180
    return (-(ray + turn)) % 180


def axial_difference(a, b):
    """a - b for orientations, in -90..90."""
    return (a - b + 90) % 180 - 90


class Group:
    """The measures of one group's pictures, and the pooled places and angles."""

    def __init__(self, name, stimulus, sn, seeds):
        g = GEOMETRY[name]
        edges = radial_edges(g)
        areas = numpy.pi * numpy.diff(edges ** 2)
        centre = g["side"] / 2
        self.density, self.mean, self.rms, self.shown = [], [], [], []
        self.place_sum, self.place_squares, self.place_count = numpy.zeros(2), numpy.zeros(2), 0
        self.misplaced = {}  # aperture centre -> dots shown or hidden against it
        self.signal_error, self.noise_turn, self.lines = [], [], []
        for seed in seeds:
            settings = dict(SETTINGS[name], stimulus=stimulus, sn_ratio=sn, seed=int(seed))
            picture = vorlane.render(**settings).astype(numpy.float64)
            columns = vorlane.pairs(**settings)
            places = shown_places(columns)
            r = numpy.hypot(places[:, 0] - centre, places[:, 1] - centre)
            self.density.append(numpy.histogram(r, edges)[0] / areas)
            self.mean.append(picture.mean())
            self.rms.append(picture.std() / picture.mean())
            self.shown.append(len(places))
            self.place_sum += places.sum(axis=0)
            self.place_squares += (places ** 2).sum(axis=0)
            self.place_count += len(places)
            x, y, shown = all_places(columns)
            # Whole pairs, inside the annulus: no dot hidden, none outside it,
            # none beyond it around a point 0.05 px off (dots reach the edges).
            for dx, dy in ((0, 0), (0.05, 0), (0, 0.05)):
                rr = numpy.hypot(x - centre - dx, y - centre - dy)
                inside = (rr >= g["inner"]) & (rr <= g["radius"])
                self.misplaced[dx, dy] = self.misplaced.get((dx, dy), 0) + int((~inside | ~shown).sum())
            both = columns["p1_shown"] & columns["p2_shown"]
            ray = ray_angle(columns, centre)
            seen = orientation(columns)
            signal = both & columns["signal"]
            self.signal_error.append(axial_difference(seen[signal], expected_orientation(stimulus, ray[signal],
                                                                                         g["phi"])))
            noise = columns["drawn"] & ~columns["signal"]
            # The turn each noise pair shows: the orientation it would have at
            # turn 0 minus the one it has.
            self.noise_turn.append(axial_difference(expected_orientation(stimulus, ray[noise], 0), seen[noise]) % 180)
            if stimulus != "parallel" and len(self.lines) < 20:
                self.lines.append((columns, signal))
        self.density = numpy.array(self.density)
        self.signal_error = numpy.concatenate(self.signal_error)
        self.noise_turn = numpy.concatenate(self.noise_turn)


@functools.lru_cache(maxsize=None)
def groups(name):
    seeds = vorlane.seeds(SEED + (name == "degrees"), PICTURES * len(GROUPS))
    return {group: Group(name, *group, seeds[k * PICTURES:(k + 1) * PICTURES]) for k, group in enumerate(GROUPS)}


@pytest.mark.parametrize("name", SETTINGS)
def test_level_and_type_change_no_density_level_contrast_or_count(name):
    drawn = groups(name)
    measures = {f"density r {lo:.1f}..{hi:.1f}": [drawn[g].density[:, k] for g in GROUPS]
                for k, (lo, hi) in enumerate(zip(radial_edges(GEOMETRY[name])[:-1], radial_edges(GEOMETRY[name])[1:]))}
    measures["mean level"] = [numpy.array(drawn[g].mean) for g in GROUPS]
    measures["RMS contrast"] = [numpy.array(drawn[g].rms) for g in GROUPS]
    measures["dots shown"] = [numpy.array(drawn[g].shown) for g in GROUPS]
    assert len(measures) == MEASURES
    failed = []
    for measure, samples in measures.items():
        p = stats.kruskal(*samples).pvalue
        if p < ALPHA / MEASURES:
            means = ", ".join(f"{t} {sn}: {s.mean():.6g}" for (t, sn), s in zip(GROUPS, samples))
            failed.append(f"{measure}: p = {p:.2g} ({means})")
    assert not failed, "\n".join(failed)


@pytest.mark.parametrize("name", SETTINGS)
def test_pattern_aperture_and_fixation_are_centred_on_the_canvas(name):
    g = GEOMETRY[name]
    centre = g["side"] / 2  # places are continuous: pixel i spans i .. i + 1
    drawn = groups(name).values()
    # The mean of every shown dot's place: a statistical estimate, whose
    # standard error (about 0.06 px) is what 1200 pictures resolve.
    n = sum(d.place_count for d in drawn)
    mean = sum(d.place_sum for d in drawn) / n
    sd = numpy.sqrt(sum(d.place_squares for d in drawn) / n - mean ** 2)
    z = (mean - centre) / (sd / math.sqrt(n))
    assert (numpy.abs(z) < stats.norm.isf(ALPHA / 4)).all(), f"mean place {mean}, centre {centre}, z {z}"
    # The aperture: every dot is shown and lies in the annulus around the
    # canvas's centre; around a point 0.05 px off, some do not.
    misplaced = {k: sum(d.misplaced[k] for d in drawn) for k in ((0, 0), (0.05, 0), (0, 0.05))}
    assert misplaced[0, 0] == 0, misplaced
    assert misplaced[0.05, 0] > 0 and misplaced[0, 0.05] > 0, misplaced
    # The point where the lines of the rays meet: each signal pair turned back
    # by phi lies along its ray (least squares over all pairs).
    for stimulus in ("spiral", "hyperbolic"):
        a, b = numpy.zeros((2, 2)), numpy.zeros(2)
        for columns, signal in groups(name)[stimulus, 100].lines:
            seen = numpy.radians(orientation(columns)[signal])
            back = seen + math.radians(g["phi"]) if stimulus == "spiral" else -seen - math.radians(g["phi"])
            d = numpy.column_stack([numpy.cos(back), numpy.sin(back)])
            m = numpy.column_stack([(columns["p1_x"] + columns["p2_x"])[signal],
                                    (columns["p1_y"] + columns["p2_y"])[signal]]) / 2
            projector = numpy.eye(2)[None] - d[:, :, None] * d[:, None, :]
            a += projector.sum(axis=0)
            b += numpy.einsum("nij,nj->i", projector, m)
        meet = numpy.linalg.solve(a, b)
        assert numpy.abs(meet - centre).max() <= 0.05, f"{stimulus}: the rays meet at {meet}, centre {centre}"
    if name == "degrees":
        # The fixation mark's centroid (its contrast as weights) in a picture
        # whose dots keep 60 px off the centre.
        picture = vorlane.render(**dict(SETTINGS[name], seed=SEED)).astype(numpy.float64)
        lo, hi = int(centre) - 10, int(centre) + 10
        weight = numpy.abs(picture[lo:hi, lo:hi] - 128)
        ys, xs = numpy.mgrid[lo:hi, lo:hi] + 0.5
        fixation = numpy.array([(weight * xs).sum(), (weight * ys).sum()]) / weight.sum()
        assert numpy.abs(fixation - centre).max() <= 0.05, f"fixation at {fixation}, centre {centre}"


@pytest.mark.parametrize("name", SETTINGS)
@pytest.mark.parametrize("stimulus", TYPES)
def test_signal_pairs_have_the_asked_orientation(name, stimulus):
    error = groups(name)[stimulus, 100].signal_error
    assert len(error) > 100000
    assert abs(error.mean()) <= 0.05 and error.std() <= 0.1, f"error mean {error.mean()}, SD {error.std()} degrees"


@pytest.mark.parametrize("name", SETTINGS)
@pytest.mark.parametrize("stimulus", TYPES)
def test_noise_orientations_are_uniform(name, stimulus):
    # The turns are whole degrees 0..179: uniform means no mean axis (the
    # doubled angles' resultant, Rayleigh) and equal counts in 18 bins of ten
    # whole degrees each. With some 500,000 noise pairs a group, both detect a
    # resultant length, or a bin's share off by, about 0.35 % of uniform.
    turn = groups(name)[stimulus, 0].noise_turn
    n = len(turn)
    assert n > 100000
    doubled = numpy.radians(2 * turn)
    resultant = math.hypot(numpy.cos(doubled).sum(), numpy.sin(doubled).sum()) / n
    rayleigh_p = math.exp(-n * resultant ** 2)  # large-sample Rayleigh test
    counts = numpy.bincount((numpy.rint(turn).astype(int) % 180) // 10, minlength=18)
    chi2_p = stats.chisquare(counts).pvalue
    # Two tests in each of the 6 cases: Bonferroni over the 12.
    cases = 2 * len(SETTINGS) * len(TYPES)
    assert rayleigh_p >= ALPHA / cases and chi2_p >= ALPHA / cases, (
        f"Rayleigh p {rayleigh_p:.3g}, chi-square p {chi2_p:.3g}")


def repeated_step_share(frames):
    """Per dot (grid cell, or pair at exact positions), the share of its
    frame-to-frame steps equal to its most common step; frames is a list of
    n x 2 arrays of whole-pixel places."""
    steps = numpy.diff(numpy.stack(frames), axis=0)  # frames-1 x dots x 2
    count = steps.shape[0]
    # One integer per step: the steps are below 2**20 px either way.
    code = (steps[..., 0] + 2 ** 20) * 2 ** 21 + (steps[..., 1] + 2 ** 20)
    code.sort(axis=0)
    # Longest run of equal codes in each column.
    best = numpy.ones(code.shape[1], int)
    run = numpy.ones(code.shape[1], int)
    for k in range(1, count):
        run = numpy.where(code[k] == code[k - 1], run + 1, 1)
        best = numpy.maximum(best, run)
    return best / count


def dot_places(settings, seeds):
    frames = []
    for seed in seeds:
        columns = vorlane.pairs(**settings, seed=int(seed))
        frames.append(numpy.column_stack([numpy.floor(columns["dot_x"]), numpy.floor(columns["dot_y"])]).astype(
            numpy.int64))
    # At exact positions the count of pairs varies from picture to picture:
    # the first pairs of each, as many as the fewest.
    fewest = min(len(f) for f in frames)
    return [f[:fewest] for f in frames]


@pytest.mark.parametrize("positions", ["pixel", "exact"])
def test_consecutive_set_seeds_share_no_steps(positions):
    # Square dots draw on whole pixels; Gaussian dots at exact positions.
    settings = dict(dot_shape="square" if positions == "pixel" else "gaussian", sn_ratio=50)
    frames = dot_places(settings, vorlane.seeds(SEED, 60))
    shuffled = [frames[k] for k in numpy.random.default_rng(SEED).permutation(len(frames))]
    in_order, at_random = repeated_step_share(frames), repeated_step_share(shuffled)
    # With 3,600 dots, a one-sided Mann-Whitney test at p < 0.01 detects a
    # shift of about 0.07 SD of the share. Shuffled, the shares lie about
    # 2/59 (5 to 95 %: 2/59 .. 4/59); a fixed step in every dot's motion (seed
    # S + k: the step, or the step less a cell where the dot wraps within its
    # cell) gives a median near 0.3.
    p = stats.mannwhitneyu(in_order, at_random, alternative="greater").pvalue
    assert numpy.median(in_order) <= numpy.median(at_random) and p >= ALPHA, (
        f"median share {numpy.median(in_order):.3f} in order, {numpy.median(at_random):.3f} shuffled, p {p:.2g}")
    if positions == "pixel":
        # The measure catches the structure of plain consecutive seeds.
        consecutive = repeated_step_share(dot_places(settings, range(SEED, SEED + 60)))
        assert numpy.median(consecutive) > 4 * numpy.median(at_random)
        assert stats.mannwhitneyu(consecutive, at_random, alternative="greater").pvalue < ALPHA


# ---- No cue but orientation, for every style and option -------------------
#
# For each configuration, 60 pictures per group (seeds of their own, derived
# from SEED): SN 0 and SN 100 of one type, and SN 0 of the other two. Per
# picture: the mean level, the dots shown, the pairs drawn, the mean distance
# from each shown dot to its nearest neighbour, the density of dots in eight
# sectors of a ring just beyond the central hole (where a density of the
# pairs' map would show as lobes), and the radially averaged power spectrum
# in six octave bands. SN 0 against SN 100: Mann-Whitney; the three types at
# SN 0: Kruskal-Wallis; each at p < 0.001 / (the measures compared)
# (Bonferroni). Power: with 60 pictures a group, Mann-Whitney at that level
# (about 5e-5) detects, with 80 % power, a shift of 0.95 standard deviations
# of the measure between SN 0 and SN 100 (t-test equivalent, efficiency
# 0.955); the audit's cues were 2 to 46 SD (lines, min-distance) and 0.7 SD
# in a sector (hyperbolic lobes, found here as a change of 20 % or more in a
# sector's density, which the spreading removes to within 0.4 %).
CUE_PICTURES = 60
SMALL = dict(canvas_width=300, canvas_height=300)
CUE_SETTINGS = {
    "lines": dict(SMALL, style="lines", positions="exact", background=128, contrast=0.5),
    "squares": dict(SMALL, dot_shape="square", positions="exact", background=128, polarity="mixed"),
    "discs": dict(SMALL, dot_shape="disc", dot_size=3),
    "gaussian": dict(SMALL, dot_shape="gaussian"),
    "lines-min-distance": dict(SMALL, style="lines", positions="exact", block_size_x=22, block_size_y=22,
                               min_distance=2),
    "gaussian-min-distance": dict(SMALL, dot_shape="gaussian", block_size_x=22, block_size_y=22, min_distance=2),
    "hyperbolic-defaults": dict(dot_shape="gaussian"),
    "hyperbolic-degrees": SETTINGS["degrees"],
}
FIRST_TYPE = {"hyperbolic-defaults": "hyperbolic", "hyperbolic-degrees": "hyperbolic"}
BANDS = 6


def power_bands(picture):
    """Log power of the picture's contrast in six octave bands of radial
    frequency, from 1/64 to the Nyquist frequency."""
    rows, cols = picture.shape
    spectrum = numpy.abs(numpy.fft.fft2(picture - picture.mean())) ** 2
    fy = numpy.fft.fftfreq(rows)[:, None]
    fx = numpy.fft.fftfreq(cols)[None, :]
    f = numpy.hypot(fx, fy)
    edges = 0.5 / 2.0 ** numpy.arange(BANDS, -1, -1)
    return [math.log(spectrum[(f >= lo) & (f < hi)].mean()) for lo, hi in zip(edges[:-1], edges[1:])]


def cue_measures(settings, seed):
    """The measures of one picture, by name."""
    picture = vorlane.render(**settings, seed=int(seed)).astype(numpy.float64)
    columns = vorlane.pairs(**settings, seed=int(seed))
    places = shown_places(columns)
    side = picture.shape[0]
    centre = side / 2
    m = {"mean level": picture.mean(), "dots shown": len(places), "pairs drawn": int(columns["drawn"].sum())}
    if len(places) > 1:
        distance, _ = spatial.cKDTree(places).query(places, k=2)
        m["nearest-dot spacing"] = distance[:, 1].mean()
    # The manifest's central_hole: twice the shift plus half of it, or the
    # inner aperture plus the shift.
    hole = 70.0 if settings.get("aperture_inner") else 25.0
    dx, dy = places[:, 0] - centre, places[:, 1] - centre
    r = numpy.hypot(dx, dy)
    ring = (r >= hole) & (r < hole + 0.2 * side)
    sector = ((numpy.degrees(numpy.arctan2(dy[ring], dx[ring])) % 360) // 45).astype(int)
    for k, count in enumerate(numpy.bincount(sector, minlength=8)):
        m[f"density sector {k}"] = count
    for k, value in enumerate(power_bands(picture)):
        m[f"power band {k}"] = value
    return m


@functools.lru_cache(maxsize=None)
def cue_groups(name):
    first = FIRST_TYPE.get(name, "spiral")
    groups = [(first, 0), (first, 100)] + [(t, 0) for t in TYPES if t != first]
    seeds = vorlane.seeds(SEED + 7 + len(name), CUE_PICTURES * len(groups))
    result = {}
    for k, (stimulus, sn) in enumerate(groups):
        settings = dict(CUE_SETTINGS[name], stimulus=stimulus, sn_ratio=sn)
        rows = [cue_measures(settings, seed) for seed in seeds[k * CUE_PICTURES:(k + 1) * CUE_PICTURES]]
        result[stimulus, sn] = {key: numpy.array([row[key] for row in rows]) for key in rows[0]}
    return first, result


def differing(samples_by_group, test):
    """The measures whose groups differ at p < 0.001 / (measures compared)."""
    names = list(next(iter(samples_by_group)).keys())
    failed = []
    for name in names:
        samples = [g[name] for g in samples_by_group]
        if numpy.ptp(numpy.concatenate(samples)) == 0:
            continue  # the same value in every picture
        p = test(*samples).pvalue
        if p < 0.001 / len(names):
            failed.append(f"{name}: p = {p:.2g} ({', '.join(f'{s.mean():.6g}' for s in samples)})")
    return failed


# Known: with a minimum distance the pair centres repel each other, and the
# dots of neighbouring pairs then lie closer when the pairs are aligned (SN
# 100) than at random angles: the mean nearest-dot spacing differs by about
# 1.5 % (0.9 SD). Kept here, strict, so that a fix shows.
KNOWN_CUES = {"lines-min-distance", "gaussian-min-distance"}


@pytest.mark.parametrize("name", [
    pytest.param(name, marks=pytest.mark.xfail(
        strict=True, reason="a minimum distance changes the nearest-dot spacing with the level"))
    if name in KNOWN_CUES else name for name in CUE_SETTINGS])
def test_no_cue_but_orientation(name):
    first, groups = cue_groups(name)
    level = differing([groups[first, 0], groups[first, 100]],
                      lambda a, b: stats.mannwhitneyu(a, b, alternative="two-sided"))
    types = differing([groups[t, 0] for t in TYPES], stats.kruskal)
    assert not level and not types, f"SN 0 vs 100: {level}; types at SN 0: {types}"


def test_lifetime_sequences_show_no_cue_but_orientation():
    # 60 sequences of 6 frames a level, pairs living 3 frames: per sequence,
    # the mean level, the power bands and the mean absolute change from frame
    # to frame, SN 0 against SN 100 (Mann-Whitney, Bonferroni at 0.001).
    settings = dict(SMALL, dot_shape="gaussian", lifetime=3)
    seeds = vorlane.seeds(SEED + 99, 2 * CUE_PICTURES)
    groups = []
    for k, sn in enumerate((0, 100)):
        rows = []
        for seed in seeds[k * CUE_PICTURES:(k + 1) * CUE_PICTURES]:
            frames = vorlane.frames(6, **settings, sn_ratio=sn, seed=int(seed)).astype(numpy.float64)
            row = {"mean level": frames.mean(), "frame change": numpy.abs(numpy.diff(frames, axis=0)).mean()}
            for b, value in enumerate(numpy.mean([power_bands(f) for f in frames], axis=0)):
                row[f"power band {b}"] = value
            rows.append(row)
        groups.append({key: numpy.array([row[key] for row in rows]) for key in rows[0]})
    failed = differing(groups, lambda a, b: stats.mannwhitneyu(a, b, alternative="two-sided"))
    assert not failed, failed
