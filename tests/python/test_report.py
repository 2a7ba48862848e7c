"""tools/vorlane-report on small sets made by vorlane-render."""
import csv
import pathlib
import subprocess
import sys

import pytest

REPORT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "vorlane-report"
PLOTS = ("density.png", "level.png", "orientation.png", "overlap.png")


def report(*args):
    return subprocess.run([sys.executable, str(REPORT), *args], capture_output=True, text=True)


def make_set(renderer, folder, *options, pairs=True):
    folder.mkdir()
    args = ["--canvas-width=200", "--canvas-height=200", "--stimulus=spiral,hyperbolic", "--sn-ratio=0:100:50",
            "--repeat=3", "--seed=41", f"--out={folder}/{{stimulus}}_{{sn}}_{{n}}.png", *options]
    if pairs:
        args.append(f"--pairs={folder}/{{stimulus}}_{{sn}}_{{n}}.csv")
    done = renderer(*args)
    assert done.returncode == 0, done.stderr
    return folder / "manifest.csv"


# Exact positions (Gaussian dots) and the engine's pixels (square dots).
@pytest.mark.parametrize("options,exact", [(["--dot-shape=gaussian", "--background=128", "--polarity=mixed"], True),
                                           (["--dot-size=3"], False)], ids=["exact", "pixels"])
def test_a_set_gives_its_plots_and_a_sane_summary(renderer, tmp_path, options, exact):
    manifest = make_set(renderer, tmp_path / "set", *options)
    out = tmp_path / "report"
    done = report(str(manifest), "--out", str(out))
    assert done.returncode == 0, done.stderr
    for name in PLOTS:
        assert (out / name).read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", name
    with open(out / "summary.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert [(r["stimulus"], r["sn_ratio"]) for r in rows] == [(t, sn) for t in ("spiral", "hyperbolic")
                                                              for sn in ("0", "50", "100")]
    for row in rows:
        assert row["pictures"] == "3"
        assert 300 < float(row["dots_shown"]) < 1000  # about two dots per 100 px² of the circle of radius 100
        assert 0 <= float(row["overlap"]) < 0.5
        level = float(row["mean_level"])
        assert (120 < level < 129) if exact else (200 < level < 255)
        assert 0 < float(row["rms_contrast"]) < 1
        if row["sn_ratio"] == "0":
            assert row["signal_pairs_seen"] == "0"
        else:
            assert int(row["signal_pairs_seen"]) > 0
            # Exact places give the asked orientation; whole pixels within a
            # few degrees of it on average.
            error_mean, error_sd = float(row["orientation_error_mean"]), float(row["orientation_error_sd"])
            assert (abs(error_mean) < 1e-9 and error_sd < 1e-9) if exact else (abs(error_mean) < 3 and error_sd < 15)
    assert "orientation error" in (out / "summary.txt").read_text()


def test_a_manifest_without_pairs_files_names_the_option_to_add(renderer, tmp_path):
    manifest = make_set(renderer, tmp_path / "set", pairs=False)
    done = report(str(manifest), "--out", str(tmp_path / "report"))
    assert done.returncode == 1
    assert "--pairs" in done.stderr and "vorlane-report:" in done.stderr
    assert not (tmp_path / "report").exists()


@pytest.mark.parametrize("content,message", [
    (None, "cannot read the manifest"),
    ("", "lists no pictures"),
    ("a,b\n1,2\n", "not a vorlane-render manifest"),
], ids=["missing", "empty", "other-csv"])
def test_a_file_that_is_no_manifest_is_refused_with_its_reason(tmp_path, content, message):
    manifest = tmp_path / "manifest.csv"
    if content is not None:
        manifest.write_text(content)
    done = report(str(manifest))
    assert done.returncode == 1 and message in done.stderr, done.stderr


def test_the_report_goes_beside_the_manifest_by_default(renderer, tmp_path):
    manifest = make_set(renderer, tmp_path / "set", "--dot-shape=disc")
    done = report(str(manifest))
    assert done.returncode == 0, done.stderr
    assert all((tmp_path / "set" / "report" / name).exists() for name in PLOTS + ("summary.csv", "summary.txt"))


def check_set(renderer, folder, *options):
    folder.mkdir()
    canvas = [] if any(o.startswith("--canvas") for o in options) else ["--canvas-width=160", "--canvas-height=160"]
    done = renderer(*canvas, "--sn-ratio=0:100:100", "--repeat=14", "--seed=41",
                    f"--out={folder}/{{stimulus}}_{{sn}}_{{n}}.png", f"--pairs={folder}/{{stimulus}}_{{sn}}_{{n}}.csv",
                    *options)
    assert done.returncode == 0, done.stderr
    return folder / "manifest.csv"


def test_check_flags_the_mean_level_of_lines_on_pixels(renderer, tmp_path):
    # Lines on whole pixels: the ink of a parallel pattern at phi 0 is that of
    # horizontal runs, about a tenth off the noise's.
    manifest = check_set(renderer, tmp_path / "set", "--stimulus=parallel", "--style=lines", "--phi=0")
    done = report(str(manifest), "--out", str(tmp_path / "report"), "--check")
    assert done.returncode == 3, done.stdout + done.stderr
    assert "mean level (parallel SN 0 vs 100" in done.stderr
    assert (tmp_path / "report" / "check.txt").read_text().count("smallest detectable") >= 19  # every measure


def test_check_flags_pairs_dropped_with_the_level(renderer, tmp_path):
    # A fixture of the old minimum distance, which dropped more pairs at SN 0
    # than at SN 100: a twentieth of the SN-0 pictures' pairs left out of their
    # pairs files.
    manifest = check_set(renderer, tmp_path / "set", "--stimulus=spiral", "--dot-shape=gaussian")
    for path in (tmp_path / "set").glob("spiral_0_*.csv"):
        lines = path.read_text().splitlines()
        path.write_text("\n".join(lines[:1] + [line for k, line in enumerate(lines[1:]) if k % 20]) + "\n")
    done = report(str(manifest), "--out", str(tmp_path / "report"), "--check")
    assert done.returncode == 3, done.stdout + done.stderr
    assert "pairs drawn (spiral SN 0 vs 100" in done.stderr and "dots shown" in done.stderr


def test_check_passes_the_readme_degree_set(renderer, tmp_path):
    # The README's set in degrees, two levels and 14 dot fields of each type.
    manifest = check_set(renderer, tmp_path / "set", "--pixels-per-degree=40", "--canvas-width=12deg",
                         "--canvas-height=12deg", "--block-size-x=0.25deg", "--block-size-y=0.25deg",
                         "--dot-size=0.1deg", "--shift-distance=0.25deg", "--phi=90", "--background=128",
                         "--polarity=mixed", "--dot-shape=gaussian", "--aperture-inner=1.5deg",
                         "--aperture-edge=0.5deg", "--fixation=0.2deg", "--coherence-rule=exact",
                         "--stimulus=spiral,parallel")
    done = report(str(manifest), "--out", str(tmp_path / "report"), "--check")
    assert done.returncode == 0, done.stdout + done.stderr
    assert "no measure differs" in done.stdout
