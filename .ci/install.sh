#!/usr/bin/env bash
# Installs, from Debian's archive, every package the CI steps need beyond a
# bare Debian 12. Packages already present are skipped; the package lists are
# fetched (apt-get update) only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev libbenchmark-dev   # the plain build, tests, benchmarks
  python3 python3-numpy python3-pytest python3-matplotlib  # Python package tests (CTest)
  python3-setuptools python3-wheel python3-pip          # Python package: sdist, wheel,
  python3-build python3-venv                            # installs in virtual environments
  clang libclang-rt-dev                                 # sanitizer, ThreadSanitizer, fuzz builds
  g++-mingw-w64-x86-64-posix                            # Windows cross build (std::thread needs
                                                        # the POSIX thread model in GCC 12)
  wine64                                                # runs the Windows programs
  librsvg2-bin                                          # exports: renders the SVG plots
  groff man-db                                          # package: the manual page
  dpkg-dev file                                         # package: cpack DEB with dpkg-shlibdeps
  lintian                                               # package: the .deb checked as Debian does
  pkg-config libcpp-httplib-dev                         # ftsdegrade serve (the HTTP server)
  chromium chromium-driver python3-selenium             # serve: the page's test in a headless browser
  strace                                                # the commit's syncs and renames in their order
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
# Node.js with npm (exports: the JCAMP-DX reader) may come from elsewhere
# than Debian, under other package names: the commands are what counts.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  echo "install: all ${#packages[@]} packages and Node.js present"
  exit 0
fi

echo "install: installing ${missing[*]}"
start=$SECONDS
export DEBIAN_FRONTEND=noninteractive
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/ci-install.log 2>&1 || {
  tail -n 40 /tmp/ci-install.log
  echo "install: apt-get install failed"
  exit 1
}
echo "install: done in $((SECONDS - start)) s"
