"""Build steps of the Python package (the metadata is in pyproject.toml).

The package's build step configures this CMake project for the shared
library alone (no tool, tests or benchmarks), builds it in the build's
temporary folder and puts the library inside the package. The version is
the one of project() in CMakeLists.txt. Setuptools' own files go to
build-python/, away from the CMake build folder build/ of a checkout.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from setuptools.command.bdist_wheel import bdist_wheel  # setuptools 70.1 and later
except ImportError:
    from wheel.bdist_wheel import bdist_wheel

ROOT = Path(__file__).resolve().parent
PACKAGE = "ftsdegrade"

if sys.platform == "win32":
    LIBRARY = "ftsdegrade.dll"
elif sys.platform == "darwin":
    LIBRARY = "libftsdegrade.dylib"
else:
    LIBRARY = "libftsdegrade.so"


def project_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*ftsdegrade\s+VERSION\s+(\d+\.\d+\.\d+)", text, re.MULTILINE)
    if not found:
        sys.exit("setup.py: no project(ftsdegrade VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


def packaged_library_name() -> str:
    """The library's name inside the package. A file ending in ".so" there
    would pass for an extension module: help() and pkgutil would list it as
    a submodule that cannot be imported. On Linux the package carries it
    under its versioned name (its soname) instead."""
    if LIBRARY.endswith(".so"):
        return f"{LIBRARY}.{project_version().split('.')[0]}"
    return LIBRARY


def run(command: list) -> None:
    print("+ " + " ".join(command), flush=True)
    subprocess.run(command, check=True)


def build_library(build_dir: Path) -> Path:
    """Configures and builds the shared library target; returns the library."""
    cmake = shutil.which("cmake")
    if not cmake:
        sys.exit("setup.py: building the package needs CMake (Debian: apt-get install cmake)")
    run([cmake, "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
         "-DFTSD_TESTS=OFF", "-DFTSD_CAPI_TESTS=OFF", "-DFTSD_BENCH=OFF", "-DFTSD_FUZZ=OFF",
         "-DFTSD_SERVE=OFF"])
    build = [cmake, "--build", str(build_dir), "--target", "ftsdegrade_shared"]
    if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:  # else CMake takes it from there
        build += ["--parallel", str(os.cpu_count() or 1)]
    run(build)
    library = build_dir / LIBRARY
    if not library.is_file():
        sys.exit(f"setup.py: the build made no {library}")
    return library


class BuildWithLibrary(build_py):
    """build_py, then the shared library built by CMake copied into the package."""

    def run(self) -> None:
        super().run()
        temp = Path(self.get_finalized_command("build").build_temp)
        library = build_library((temp / "cmake").resolve())
        packaged = packaged_library_name()
        if getattr(self, "editable_mode", False):
            target = ROOT / "python" / PACKAGE / packaged
        else:
            target = Path(self.build_lib) / PACKAGE / packaged
        target.parent.mkdir(parents=True, exist_ok=True)
        # The file itself, not the symbolic link chain of the build folder.
        shutil.copyfile(library.resolve(), target)


class BinaryDistribution(Distribution):
    """The package carries a compiled library: it installs as platform-specific
    (platlib), and its wheel is tagged for the platform."""

    def has_ext_modules(self) -> bool:
        return True


class PlatformWheel(bdist_wheel):
    """A wheel for the platform of the library it holds, for any Python 3:
    the library is loaded through ctypes, so it does not depend on the
    interpreter's version or ABI."""

    def get_tag(self) -> tuple:
        return ("py3", "none", super().get_tag()[2])


setup(
    version=project_version(),
    distclass=BinaryDistribution,
    cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": PlatformWheel},
    options={"build": {"build_base": "build-python"}},
)
