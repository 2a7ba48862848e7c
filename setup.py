"""Builds the Python module with the project's CMake (the engine, the core and
python/ only: VORLANE_PYTHON_ONLY) for the interpreter that runs pip, so that
its pictures come from the very code the renderer draws with.

CMAKE_ARGS in the environment adds options to the configure step (a compiler,
a launcher such as ccache)."""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(vorlane VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DVORLANE_PYTHON_ONLY=ON", f"-DPython3_EXECUTABLE={sys.executable}"]
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vorlane_python", "-j", str(os.cpu_count() or 1)],
                       check=True)
        built = next((build / "python").glob("vorlane*" + os.path.splitext(target.name)[1]))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    ext_modules=[Extension("vorlane", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Not build/: that is the CMake build folder the README's commands use.
    options={"build": {"build_base": "build-python"}},
    zip_safe=False,
)
