#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW-w64, then the end-to-end tests
# (built for this machine) and the shared acceptance cases run the .exe
# under Wine, with the same expected bytes as the native binary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=build-win
start=$SECONDS
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DFTSD_TESTS=OFF -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir" --target ftsdegrade
exe=$root/$dir/ftsdegrade.exe
# The end-to-end test program itself runs here and starts the .exe.
cmake -S . -B "$dir/host" -G Ninja -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir/host" --target e2e_tests
built=$((SECONDS - start))

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || { echo "windows: no wine64 (run .ci/install.sh)"; exit 1; }
wineserver=$(command -v wineserver || echo "$(dirname "$(readlink -f "$wine")")/wineserver")

# A private prefix, no display, no messages, no offer to install Mono or
# Gecko. The server and Wine's own services are started once, detached from
# any pipe: a test that collects the tool's output waits for the end of its
# pipes, which those long-lived processes would otherwise hold open.
export WINEPREFIX=$root/$dir/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
boot=$SECONDS
timeout 300 "$wine" wineboot -i </dev/null >/dev/null 2>&1
booted=$((SECONDS - boot))

status=0
tests=$SECONDS
FTSD_BINARY=$exe FTSD_LAUNCHER=$wine timeout 1200 "$dir/host/tests/e2e_tests" --gtest_brief=1 \
  || status=$?
if [ -f ../shared/acceptance/run.py ]; then
  launcher=$root/$dir/ftsdegrade-wine.sh
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$exe" >"$launcher"
  chmod +x "$launcher"
  python3 ../shared/acceptance/run.py --bin "$launcher" | grep -v '^PASS' || status=$?
fi
echo "windows: built in ${built} s, Wine ready in ${booted} s, tests in $((SECONDS - tests)) s, status ${status}"
exit $status
