"""Finds the module and the renderer of this build for the tests.

ctest sets PYTHONPATH and VORLANE_RENDER; run directly (python3 -m pytest
tests/python) they are taken from build/ in the source tree.
"""
import os
import pathlib
import subprocess
import sys

import numpy
import pytest
from PIL import Image

BUILD = pathlib.Path(__file__).resolve().parents[2] / "build"

try:
    import vorlane  # noqa: F401
except ImportError:
    sys.path.insert(0, str(BUILD / "python"))


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "statistical: tests over many pictures, minutes long (run alone with -m statistical)")


@pytest.fixture(scope="session")
def renderer():
    """Runs vorlane-render with options given as keywords; returns the completed process."""
    program = os.environ.get("VORLANE_RENDER", str(BUILD / "render" / "vorlane-render"))
    if not os.access(program, os.X_OK):
        pytest.fail(f"vorlane-render not found at {program}: build it, or set VORLANE_RENDER")

    def run(*args):
        return subprocess.run([program, *args], capture_output=True, text=True)

    return run


def command_line(settings):
    """The renderer's arguments for the module's keywords."""
    return [f"--{key.replace('_', '-')}={value}" for key, value in settings.items()]


@pytest.fixture
def rendered_png(renderer, tmp_path):
    """The picture vorlane-render writes as PNG for the keywords, as a uint8 array."""

    def render(**settings):
        out = tmp_path / "picture.png"
        done = renderer(*command_line(settings), f"--out={out}")
        assert done.returncode == 0, done.stderr
        return numpy.asarray(Image.open(out).convert("L"))

    return render
