#!/usr/bin/env bash
# pip as a Python researcher uses it, offline: `pip wheel` of the source tree
# (setuptools driving CMake, Debian's build tools through
# --no-build-isolation), the wheel installed into a fresh virtual environment,
# and there the module must import from that environment and draw the
# renderer's pictures. Arguments: the Python, the source tree, vorlane-render.
set -euo pipefail
python=$1 source=$2 render=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" -m venv --system-site-packages "$work/build-env"
"$work/build-env/bin/pip" wheel -q --no-build-isolation --no-deps --no-index -w "$work/wheels" "$source"
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/pip" install -q --no-index --no-deps "$work/wheels"/vorlane-*.whl
cd "$work"  # away from the source tree and any build/python on a path
env -u PYTHONPATH "$work/env/bin/python" - "$render" "$work" <<'PY'
import pathlib
import subprocess
import sys

import numpy
from PIL import Image

import vorlane

render, work = sys.argv[1], pathlib.Path(sys.argv[2])
assert pathlib.Path(vorlane.__file__).is_relative_to(pathlib.Path(sys.prefix)), vorlane.__file__
cases = [
    dict(stimulus="spiral", sn_ratio=60, seed=1234567),
    dict(stimulus="hyperbolic", style="lines", field="square", canvas_width=300, canvas_height=200, seed=9),
    dict(stimulus="parallel", dot_shape="gaussian", dot_size=4, background=128, polarity="mixed",
         canvas_width=320, canvas_height=240, sn_ratio=40, seed=77),
]
for settings in cases:
    out = work / "picture.png"
    args = [f"--{key.replace('_', '-')}={value}" for key, value in settings.items()]
    subprocess.run([render, *args, f"--out={out}"], check=True)
    expected = numpy.asarray(Image.open(out).convert("L"))
    numpy.testing.assert_array_equal(vorlane.render(**settings), expected)
print(f"the wheel's module ({vorlane.__file__}) draws the renderer's pictures")
PY
