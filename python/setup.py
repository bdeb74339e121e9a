"""Copies the built shared library into the package before it is built.

The library is the file named by FTSD_LIBRARY, else the one in ../build/ (a
checkout built with `cmake -S . -B build && cmake --build build`).
"""
import os
import shutil
import sys
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = Path(__file__).resolve().parent
if sys.platform == "win32":
    NAME = "ftsdegrade.dll"
elif sys.platform == "darwin":
    NAME = "libftsdegrade.dylib"
else:
    NAME = "libftsdegrade.so"


def built_library() -> Path:
    env = os.environ.get("FTSD_LIBRARY")
    path = Path(env) if env else HERE.parent / "build" / NAME
    if not path.is_file():
        sys.exit(f"ftsdegrade: shared library not found at {path}; build it first "
                 "(cmake -S . -B build && cmake --build build) or set FTSD_LIBRARY")
    return path


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        target = Path(self.build_lib) / "ftsdegrade" / NAME
        target.parent.mkdir(parents=True, exist_ok=True)
        # The real file, never a symbolic link into the build tree.
        shutil.copyfile(built_library().resolve(), target)


setup(cmdclass={"build_py": BuildWithLibrary})
