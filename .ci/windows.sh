#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW-w64, then the end-to-end tests
# (built for this machine) and the shared acceptance cases run the .exe
# under Wine, with the same expected bytes as the native binary. The C
# interface is built as ftsdegrade.dll too, the C example is linked against
# its import library and run under Wine beside the DLL; its output and the
# file it writes must be those of the same example built for this machine.
# (The Windows ZIP package is made and checked by package.sh.)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=build-win
start=$SECONDS
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DFTSD_TESTS=OFF -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir" -j2 --target ftsdegrade ftsdegrade_shared
exe=$root/$dir/ftsdegrade.exe
dll=$root/$dir/ftsdegrade.dll
[ -f "$dll" ] || { echo "windows: no $dll"; exit 1; }
implib=$root/$dir/src/capi/libftsdegrade.dll.a
[ -f "$implib" ] || { echo "windows: no import library $implib"; exit 1; }
# The end-to-end test program itself runs here and starts the .exe; the
# example generator and the library serve the C example's comparison.
cmake -S . -B "$dir/host" -G Ninja -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir/host" -j2 --target e2e_tests make_example ftsdegrade_shared

# The C example, for Windows against the DLL and for this machine against
# the shared library.
example=$root/$dir/example
rm -rf "$example"
mkdir -p "$example/win" "$example/host"
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -Werror -O2 -I include examples/c/degrade.c \
  "$implib" -o "$example/win/degrade.exe"
cp "$dll" "$example/win/"
gcc -std=c99 -Wall -Wextra -Werror -O2 -I include examples/c/degrade.c \
  -L "$dir/host" -lftsdegrade -Wl,-rpath,"$root/$dir/host" -o "$example/host/degrade"
# Neither the DLL nor the example needs DLLs beyond Windows' own.
for f in "$dll" "$example/win/degrade.exe"; do
  extra=$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p' \
    | grep -v -i -x -e KERNEL32.dll -e msvcrt.dll -e ftsdegrade.dll -e 'api-ms-win-.*' -e ucrtbase.dll || true)
  [ -z "$extra" ] || { echo "windows: $(basename "$f") needs $extra"; exit 1; }
done
x86_64-w64-mingw32-objdump -p "$example/win/degrade.exe" | grep -i 'DLL Name: ftsdegrade.dll' >/dev/null \
  || { echo "windows: degrade.exe does not load ftsdegrade.dll"; exit 1; }
"$dir/host/examples/make_example" "$example/data" >/dev/null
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

# The C example under Wine: exit status 0, the lines the native example
# prints (Windows ends them with CR LF), and the same SPC file, but for the
# date and time of writing (bytes 18 to 23).
example_status=0
cp "$example/data/co_band.spc" "$example/host/in.spc"
cp "$example/data/co_band.spc" "$example/win/in.spc"
(cd "$example/host" && timeout 120 ./degrade in.spc out.spc 2 </dev/null >stdout 2>stderr) \
  || { echo "windows: the native C example failed"; cat "$example/host/stderr"; example_status=1; }
(cd "$example/win" && timeout 300 "$wine" degrade.exe in.spc out.spc 2 </dev/null >stdout 2>stderr) \
  || { echo "windows: the C example under Wine exited with $?"; cat "$example/win/stderr"; example_status=1; }
if [ $example_status -eq 0 ]; then
  /usr/bin/python3 - "$example/host" "$example/win" <<'PY' || example_status=1
import sys
host, win = sys.argv[1:]
def read(d, n):
    with open(f"{d}/{n}", "rb") as f:
        return f.read()
out_host, out_win = read(host, "stdout"), read(win, "stdout")
problems = []
if b"\r\n" not in out_win or out_win.replace(b"\r\n", b"\n") != out_host:
    problems.append(f"standard output differs:\n  native: {out_host!r}\n  Wine:   {out_win!r}")
if not out_host.startswith(b"ftsdegrade ") or b"wrote out.spc" not in out_host:
    problems.append(f"unexpected native output {out_host!r}")
spc_host, spc_win = read(host, "out.spc"), read(win, "out.spc")
mask = lambda b: b[:18] + bytes(6) + b[24:]
if len(spc_host) < 512 or mask(spc_host) != mask(spc_win):
    problems.append(f"out.spc differs ({len(spc_host)} native bytes, {len(spc_win)} under Wine)")
if read(win, "stderr"):
    problems.append(f"standard error under Wine: {read(win, 'stderr')!r}")
if problems:
    sys.exit("windows: C example: " + "\n".join(problems))
lines = out_win.count(b"\n")
print(f"windows: C example under Wine: {lines} lines and {len(spc_win)} bytes as native")
PY
fi
[ $example_status -eq 0 ] || status=1
# Left out under Wine: the pause test at a terminal types a POSIX shell
# command and waits for the prompt's text, which Wine's console interleaves
# with cursor escapes (it runs in the native test suites).
FTSD_BINARY=$exe FTSD_LAUNCHER=$wine timeout 1200 "$dir/host/tests/e2e_tests" --gtest_brief=1 \
  --gtest_filter='-Pause.ReplyTypedAtTerminalIsHandedToTheCommandInterpreter' || status=$?
if [ -f ../shared/acceptance/run.py ]; then
  launcher=$root/$dir/ftsdegrade-wine.sh
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$exe" >"$launcher"
  chmod +x "$launcher"
  python3 ../shared/acceptance/run.py --bin "$launcher" | grep -v '^PASS' || status=$?
fi
echo "windows: built in ${built} s, Wine ready in ${booted} s, tests in $((SECONDS - tests)) s, status ${status}"
exit $status
