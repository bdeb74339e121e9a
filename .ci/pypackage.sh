#!/usr/bin/env bash
# The Python package as its users get it. python3 -m build makes the sdist
# and, from it, the wheel (CMake runs inside the build; nothing is built
# beforehand). The wheel goes into a fresh virtual environment (Debian's
# numpy, pytest and matplotlib seen through --system-site-packages), and the
# package's tests (tests/python) run against that installed copy, with no
# checkout on sys.path and no FTSD_LIBRARY; the examples (examples/python)
# run from it and write their pictures. Then the sdist is installed the same
# way into a second environment and used. Each command is bounded in time.
# Everything lands in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS
py=/usr/bin/python3

fail() { echo "pypackage: $*" >&2; exit 1; }
# run LOG SECONDS COMMAND...: the command's output to LOG, shown on failure.
run() {
  local log=$1 limit=$2
  shift 2
  timeout "$limit" "$@" >"$log" 2>&1 || {
    local status=$?
    tail -n 60 "$log"
    fail "status $status from: $*"
  }
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
version=$(sed -n 's/^project(ftsdegrade VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() call of CMakeLists.txt"
for module in build venv pip setuptools wheel numpy pytest matplotlib; do
  "$py" -c "import $module" 2>/dev/null || fail "$py lacks $module (.ci/install.sh installs it)"
done

echo "pypackage: sdist and wheel of ftsdegrade $version (python3 -m build --no-isolation)"
dist=$tmp/dist
run "$tmp/build.log" 1800 "$py" -m build --no-isolation --outdir "$dist" .
sdist=$dist/ftsdegrade-$version.tar.gz
[ -f "$sdist" ] || fail "no $sdist (made: $(ls "$dist"))"
wheels=("$dist"/ftsdegrade-"$version"-py3-none-*.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || fail "no single py3-none-<platform> wheel: $(ls "$dist")"
wheel=${wheels[0]}
case $wheel in *-any.whl) fail "the wheel is not tagged for a platform: $wheel" ;; esac

"$py" - "$wheel" "$version" <<'PY' || fail "wheel contents or metadata"
import sys, zipfile
from email.parser import Parser
path, version = sys.argv[1:]
wheel = zipfile.ZipFile(path)
names = set(wheel.namelist())
for want in ("ftsdegrade/__init__.py", "ftsdegrade/_native.py", "ftsdegrade/py.typed",
             "ftsdegrade/libftsdegrade.so.1"):
    if want not in names:
        sys.exit(f"the wheel lacks {want}; it holds {sorted(names)}")
info = f"ftsdegrade-{version}.dist-info/"
meta = Parser().parsestr(wheel.read(info + "METADATA").decode())
wheel_info = Parser().parsestr(wheel.read(info + "WHEEL").decode())
problems = []
if meta["Version"] != version:
    problems.append(f"Version {meta['Version']}")
if meta["License"] != "MIT":
    problems.append(f"License {meta['License']}")
if not meta["Requires-Python"]:
    problems.append("no Requires-Python")
if not any(r.startswith("numpy") for r in meta.get_all("Requires-Dist") or []):
    problems.append("numpy is not required")
classifiers = meta.get_all("Classifier") or []
if "License :: OSI Approved :: MIT License" not in classifiers or "Typing :: Typed" not in classifiers:
    problems.append(f"classifiers {classifiers}")
if wheel_info["Root-Is-Purelib"] != "false":
    problems.append("Root-Is-Purelib is not false")
if problems:
    sys.exit("metadata: " + "; ".join(problems))
PY

# venv NAME: a fresh virtual environment seeing Debian's packages.
venv() {
  run "$tmp/venv-$1.log" 300 "$py" -m venv --system-site-packages "$tmp/$1"
  echo "$tmp/$1/bin/python"
}
# in_env PYTHON SECONDS LOG COMMAND...: run away from the checkout: in an
# empty folder, without the script's folder or the current one on sys.path
# (PYTHONSAFEPATH), with no PYTHONPATH or FTSD_LIBRARY.
in_env() {
  local python=$1 limit=$2 log=$3
  shift 3
  mkdir -p "$tmp/cwd"
  (cd "$tmp/cwd" && run "$log" "$limit" env -u PYTHONPATH -u FTSD_LIBRARY PYTHONSAFEPATH=1 \
    PYTHONDONTWRITEBYTECODE=1 MPLBACKEND=Agg "$python" "$@")
}
# installed PYTHON ENV: the package imports from ENV's site-packages, with
# its library inside, and the library gives the project's version.
installed() {
  in_env "$1" 120 "$tmp/where.log" - "$2" "$version" <<'PY'
import os, sys
import ftsdegrade as fd
from pathlib import Path
env, version = Path(sys.argv[1]).resolve(), sys.argv[2]
package = Path(fd.__file__).resolve().parent
if env not in package.parents:
    sys.exit(f"ftsdegrade imported from {package}, not from {env}")
if not (package / "libftsdegrade.so.1").is_file():
    sys.exit(f"no libftsdegrade.so.1 in {package}")
if fd.__version__ != version:
    sys.exit(f"version {fd.__version__}, project version {version}")
out = fd.degrade([2000.0 + 0.05 * k for k in range(2000)], [0.0] * 2000, 4.0)
assert len(out) > 0
PY
}

echo "pypackage: the wheel in a fresh virtual environment"
python=$(venv wheel-env)
run "$tmp/pip-wheel.log" 600 "$python" -m pip install --no-index "$wheel"
installed "$python" "$tmp/wheel-env"
echo "pypackage: tests/python against the installed wheel"
in_env "$python" 900 "$tmp/pytest.log" -m pytest -q -p no:cacheprovider "$root/tests/python"
tail -n 1 "$tmp/pytest.log"
grep -q ' passed' "$tmp/pytest.log" || fail "pytest ran no test"

echo "pypackage: examples/python from the installed wheel"
pictures=$tmp/pictures
mkdir -p "$pictures"
count=0
for example in examples/python/*.py; do
  name=$(basename "$example" .py)
  in_env "$python" 600 "$tmp/$name.log" "$root/$example" "$pictures/$name.png"
  [ "$(head -c 8 "$pictures/$name.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || fail "$example wrote no PNG picture"
  count=$((count + 1))
done
[ $count -gt 0 ] || fail "no example in examples/python"
echo "pypackage: $count example(s) wrote their pictures"

echo "pypackage: the sdist in a fresh virtual environment (pip builds it with CMake)"
python=$(venv sdist-env)
run "$tmp/pip-sdist.log" 1800 "$python" -m pip install --no-index --no-build-isolation "$sdist"
installed "$python" "$tmp/sdist-env"

echo "pypackage: all checks passed in $((SECONDS - start)) s"
