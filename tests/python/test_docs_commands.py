"""Every shell command of the README and the pages of docs/ is run as shown.

The commands that make files (the renderer, the report, the quick starts of
Python and Octave) run here, page by page and block by block in a fresh
folder whose build/ and tools/ are this build's, and must succeed. The others
cannot run inside a test (they build or install the whole project, start a
server or a window, or fuzz for an hour): each is listed below with the test
or script that runs it, so that a new command can be added to the pages only
together with the test that runs it.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]

# Commands that this test runs, by how they begin.
RUN_HERE = (
    "mkdir -p ",
    "build/render/vorlane-render ",
    "vorlane-render ",
    "tools/vorlane-report ",
    "export PATH=",
    "export PYTHONPATH=",
    "python3 -c ",
    "octave --no-gui --norc --eval ",
)

# Commands run elsewhere, by how they begin, and where.
RUN_ELSEWHERE = {
    "scripts/run": "builds what scripts/test builds, then opens the window (the window's Qt tests)",
    "scripts/test": "CI runs it on every submission (.ci/run)",
    "scripts/build-web": "scripts/test",
    "(cd web && npm ci)": "scripts/test",
    "python3 -m http.server -d web": "the browser test serves web/ the same way (web/test/static_server.mjs)",
    "node web/test/browser_test.mjs": "CTest's web.browser",
    "(cd build && cpack": "tests/package/package_test.sh",
    "apt install ./build/": "tests/package/package_test.sh",
    "apt remove vorlane": "tests/package/package_test.sh",
    "scripts/package": "tests/package/package_test.sh checks the package, made here by the full build's cpack",
    "apt install ./build-package/": "tests/package/package_test.sh, which installs the package it checks",
    "npm install /path/to/vorlane/web/": "CTest's web.npm_pack, which installs the packed tarball into a fresh jsPsych project",
    "python3 -m venv --system-site-packages env": "CTest's python_wheel (tests/python/wheel_test.sh)",
    "env/bin/pip install --no-build-isolation .": "CTest's python_wheel, which builds the wheel and installs it",
    "env/bin/python -c": "CTest's python_wheel, which draws with the installed module",
    "CXX=clang++ cmake -S . -B build-sanitize": "scripts/test, with 45 seconds of fuzzing",
    "cmake --build build-sanitize": "scripts/test",
    "(cd build-sanitize && ctest": "scripts/test",
    "mkdir -p new-inputs": "scripts/test's fuzzing (a folder for new inputs)",
    "build-sanitize/fuzz/draw_fuzzer": "scripts/test, for 45 seconds",
    "build/bench/": "the benchmarks, run by hand to measure (docs/speed.md)",
    "python3 bench/": "the benchmarks, run by hand to measure (docs/speed.md)",
    "octave --no-gui -q --norc bench/": "the benchmarks, run by hand to measure (docs/speed.md)",
    "addpath(": "Octave code, run by the Octave tests (tests/octave)",
    "help vorlane_render": "Octave code, run by the package test with the installed functions",
    "vorlane-render [OPTION]": "the renderer's synopsis, not a command",
}

FENCE = re.compile(r"^```([a-z]*)\n(.*?)^```", re.S | re.M)


def shell_blocks(page):
    """The page's blocks of shell commands (fences without a language, or sh)."""
    return [body for language, body in FENCE.findall(page.read_text(encoding="utf-8"))
            if language in ("", "sh", "bash", "shell")]


def commands(block):
    """The block's commands: continuation lines joined, comments dropped."""
    joined = re.sub(r"\\\n\s*", " ", block)
    lines = (re.sub(r"\s+#\s.*$", "", line).strip() for line in joined.splitlines())
    return [line for line in lines if line and not line.startswith("#")]


def runs_here(command):
    return command.startswith(RUN_HERE) and where_elsewhere(command) is None


def where_elsewhere(command):
    return next((where for start, where in RUN_ELSEWHERE.items() if command.startswith(start)), None)


def test_every_command_is_run_here_or_by_a_named_test():
    unaccounted = [(page.name, command) for page in PAGES for block in shell_blocks(page)
                   for command in commands(block) if not runs_here(command) and not where_elsewhere(command)]
    assert unaccounted == []


def build_folder():
    render = os.environ.get("VORLANE_RENDER")
    return pathlib.Path(render).resolve().parents[1] if render else ROOT / "build"


def test_the_pages_run_as_shown(tmp_path):
    # One folder for all pages, in order, as a reader who follows them has:
    # the README's PATH holds for every page, and the report reads the set
    # that the page on sets made.
    build = build_folder()
    (tmp_path / "build").symlink_to(build)
    (tmp_path / "tools").symlink_to(ROOT / "tools")
    # The pages' python3 is the one the tests run with (Debian's, with numpy).
    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "python3").symlink_to(sys.executable)
    script = ["set -euo pipefail"]
    for page in PAGES:
        script.append(f"echo '== {page.name}' >&2")
        for block in shell_blocks(page):
            runnable = [command for command in commands(block) if runs_here(command)]
            if any(command.startswith("octave ") for command in runnable):
                if not shutil.which("octave") or not (build / "octave").is_dir():
                    continue  # the Octave tests say why they are skipped
            script += runnable
    done = subprocess.run(["bash", "-c", "\n".join(script)], cwd=tmp_path, capture_output=True, text=True,
                          timeout=900, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1",
                                                PATH=f"{tmp_path / 'bin'}:{os.environ['PATH']}"))
    assert done.returncode == 0, f"{done.stdout[-2000:]}\n{done.stderr[-4000:]}"
