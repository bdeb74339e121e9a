#!/usr/bin/env bash
# Installs what the extra CI steps need beyond the base machine: clang with
# its sanitizer and libFuzzer runtimes, the MinGW-w64 cross compiler and
# Wine. Packages already present are skipped; nothing is fetched when all are.
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev python3   # the plain build and tests
  python3-numpy python3-pytest python3-matplotlib python3-setuptools python3-pip  # Python package
  clang libclang-rt-dev                        # sanitizer build, fuzz targets
  g++-mingw-w64-x86-64-win32                   # Windows cross build
  wine64                                       # runs the Windows binary
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install: all ${#packages[@]} packages present"
  exit 0
fi

echo "install: installing ${missing[*]}"
start=$SECONDS
export DEBIAN_FRONTEND=noninteractive
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install: done in $((SECONDS - start)) s"
