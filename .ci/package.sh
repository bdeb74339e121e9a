#!/usr/bin/env bash
# Packaging: a tool-only build (no GoogleTest, no Google Benchmark), its
# install tree, the .tar.gz and .deb packages, a run of the tool unpacked from
# the .deb on the shipped example, the manual page through groff, and, when
# the MinGW-w64 cross compiler is present, the Windows .zip.
# Nothing is installed on the system; everything lands in build-pkg*/ and in
# temporary folders.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS

fail() { echo "package: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

version=$(sed -n 's/^project(ftsdegrade VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() call of CMakeLists.txt"
docs=(README.md LICENSE CHANGELOG.md)

echo "package: tool-only build of ftsdegrade $version"
dir=build-pkg
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DFTSD_TESTS=OFF -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir" -j2 >/dev/null

echo "package: cmake --install"
prefix=$tmp/prefix
cmake --install "$dir" --prefix "$prefix" >/dev/null
for f in bin/ftsdegrade share/man/man1/ftsdegrade.1.gz "${docs[@]/#/share/doc/ftsdegrade/}" \
         share/doc/ftsdegrade/copyright share/bash-completion/completions/ftsdegrade \
         include/ftsdegrade.h lib/cmake/ftsdegrade/ftsdegradeConfig.cmake \
         share/ftsdegrade/python/ftsdegrade/__init__.py; do
  [ -f "$prefix/$f" ] || fail "install: $f missing"
done
[ -x "$prefix/bin/ftsdegrade" ] || fail "install: bin/ftsdegrade is not executable"
# The page's program, beside the tool, when the build has it (cpp-httplib
# found); the tool itself loads no HTTP, TLS or compression library and
# carries its C++ run-time library.
with_serve=no
if [ -e "$dir/ftsdegrade-serve" ]; then
  with_serve=yes
  [ -x "$prefix/bin/ftsdegrade-serve" ] || fail "install: bin/ftsdegrade-serve missing"
fi
needed=$(ldd "$prefix/bin/ftsdegrade" 2>&1 || true)
if grep -E -i 'httplib|ssl|crypto|libz\.|brotli|libstdc\+\+' <<<"$needed"; then
  fail "ftsdegrade loads libraries it should not: $needed"
fi
compgen -G "$prefix/lib/libftsdegrade.so*" >/dev/null || fail "install: lib/libftsdegrade.so missing"
# Beyond the tool and its documents: the library, its header, its CMake
# package and the Python package, and nothing else.
extra=$(cd "$prefix" && find . -type f -o -type l | sort | grep -v -x -e ./bin/ftsdegrade -e ./bin/ftsdegrade-serve \
  -e ./share/man/man1/ftsdegrade.1.gz -e "./share/doc/ftsdegrade/README.md" \
  -e ./share/doc/ftsdegrade/copyright -e ./share/doc/ftsdegrade/changelog.Debian.gz \
  -e ./share/bash-completion/completions/ftsdegrade \
  -e "./share/doc/ftsdegrade/LICENSE" -e "./share/doc/ftsdegrade/CHANGELOG.md" \
  -e ./include/ftsdegrade.h -e './lib/libftsdegrade\.so.*' -e './lib/cmake/ftsdegrade/.*' \
  -e './share/ftsdegrade/python/ftsdegrade/.*' || true)
[ -z "$extra" ] || fail "install: unexpected files: $extra"

echo "package: cpack TGZ and DEB"
(cd "$dir" && rm -f ./*.tar.gz ./*.deb && cpack -G "TGZ;DEB" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log"; fail "cpack TGZ;DEB failed"; }
tgz=$dir/ftsdegrade-$version-Linux.tar.gz
[ -f "$tgz" ] || fail "no $tgz"
tar -tzf "$tgz" | grep -x "ftsdegrade-$version-Linux/bin/ftsdegrade" >/dev/null || fail "tar.gz: no bin/ftsdegrade"
arch=$(dpkg --print-architecture)
deb=$dir/ftsdegrade_${version}-1_${arch}.deb
[ -f "$deb" ] || fail "no $deb (found: $(ls "$dir"/*.deb 2>/dev/null))"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = ftsdegrade ] || fail "deb: Package is $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "deb: Version is $(field Version)"
[ "$(field Section)" = science ] || fail "deb: Section is $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "deb: Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "deb: no Maintainer"
[ -n "$(field Description)" ] || fail "deb: no Description"
field Depends | grep -q libc6 || fail "deb: Depends lacks libc6: $(field Depends)"
dpkg-deb --info "$deb" >/dev/null
unpacked=$tmp/deb
dpkg-deb -x "$deb" "$unpacked"
for f in usr/bin/ftsdegrade usr/share/man/man1/ftsdegrade.1.gz "${docs[@]/#/usr/share/doc/ftsdegrade/}" \
         usr/share/doc/ftsdegrade/copyright usr/share/bash-completion/completions/ftsdegrade; do
  [ -f "$unpacked/$f" ] || fail "deb: $f missing"
done
tool=$unpacked/usr/bin/ftsdegrade
if [ $with_serve = yes ]; then
  [ -x "$unpacked/usr/bin/ftsdegrade-serve" ] || fail "deb: usr/bin/ftsdegrade-serve missing"
  "$tool" serve --help </dev/null | grep -q -- --allow-host || fail "deb: ftsdegrade serve does not start its program"
fi

echo "package: lintian"
lintian_out=$(lintian --allow-root "$deb" 2>&1 || true)
if grep -q '^E: ' <<<"$lintian_out"; then
  fail "lintian reports errors:
$(grep '^E: ' <<<"$lintian_out")"
fi

echo "package: the unpacked tool's verbs"
verbs=$tmp/verbs
"$dir/examples/make_example" "$verbs" >/dev/null
(cd "$verbs" && timeout 120 "$tool" reduce co_band.spc bend_band.spc -r 1 -w 1500:2300 -o made \
  </dev/null >"$tmp/verbs.log" 2>&1) || { cat "$tmp/verbs.log"; fail "ftsdegrade reduce failed on the example"; }
[ -s "$verbs/made/co_band.bpd" ] || fail "reduce: made/co_band.bpd not written"
bash "$root/completion/check_completion.sh" "$tool" \
  "$unpacked/usr/share/bash-completion/completions/ftsdegrade" >/dev/null || fail "bash completion"

echo "package: the unpacked tool on the example"
run=$tmp/example
"$dir/examples/make_example" "$run" >/dev/null
(cd "$run" && timeout 120 "$tool" </dev/null >"$tmp/run.log" 2>&1) || {
  cat "$tmp/run.log"; fail "the tool failed on the example"; }
[ -s "$run/out/co_band.bpd" ] || fail "example: out/co_band.bpd not written"
[ -s "$run/out/bend_band.bpd" ] || fail "example: out/bend_band.bpd not written"

# The command line, once the tool answers --version (probed in an empty
# folder, so that a tool without options finds no job there).
empty=$tmp/empty
mkdir "$empty"
probe=$(cd "$empty" && timeout 20 "$tool" --version </dev/null 2>/dev/null || true)
if [ "$probe" = "ftsdegrade $version" ]; then
  echo "package: the unpacked tool's command line"
  run2=$tmp/example-C
  "$dir/examples/make_example" "$run2" >/dev/null
  timeout 120 "$tool" -C "$run2" </dev/null >"$tmp/run2.log" 2>&1 || {
    cat "$tmp/run2.log"; fail "the tool failed with -C"; }
  [ -s "$run2/out/co_band.bpd" ] || fail "-C: out/co_band.bpd not written"
  cmp -s <(tail -c +33 "$run/out/co_band.bpd") <(tail -c +33 "$run2/out/co_band.bpd") \
    || fail "-C: a different result than in the working directory"
  "$tool" --help </dev/null | grep -q -- --directory || fail "--help does not name --directory"
  status=0
  (cd "$empty" && "$tool" --no-such-option </dev/null >"$tmp/bad.out" 2>"$tmp/bad.err") || status=$?
  [ $status -eq 2 ] || fail "an unknown option exits with $status, not 2"
  [ ! -s "$tmp/bad.out" ] || fail "an unknown option printed on standard output"
  grep -q '^ftsdegrade: ' "$tmp/bad.err" || fail "no 'ftsdegrade: ' message for an unknown option"
  [ -z "$(ls -A "$empty")" ] || fail "an unknown option wrote files"
else
  echo "package: the tool has no --version yet; command-line checks skipped"
fi

echo "package: manual page"
warnings=$(groff -man -ww -z docs/ftsdegrade.1 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"

if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "package: Windows cross build and ZIP"
  wdir=build-pkg-win
  cmake --no-warn-unused-cli -S . -B "$wdir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DFTSD_TESTS=OFF -DFTSD_BENCH=OFF >/dev/null
  cmake --build "$wdir" -j2 >/dev/null
  (cd "$wdir" && rm -f ./*.zip && cpack -G ZIP >"$tmp/cpack-zip.log" 2>&1) || {
    cat "$tmp/cpack-zip.log"; fail "cpack ZIP failed"; }
  zip=$wdir/ftsdegrade-$version-win64.zip
  [ -f "$zip" ] || fail "no $zip"
  /usr/bin/python3 - "$zip" "ftsdegrade-$version-win64" "${docs[@]}" <<'PY'
import sys, zipfile
path, top, *docs = sys.argv[1:]
names = set(zipfile.ZipFile(path).namelist())
want = [f"{top}/ftsdegrade.exe"] + [f"{top}/{d}" for d in docs]
missing = [w for w in want if w not in names]
if missing:
    sys.exit(f"package: zip lacks {missing}; it holds {sorted(names)}")
PY
  if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    dlls=$(x86_64-w64-mingw32-objdump -p "$wdir/ftsdegrade.exe" | sed -n 's/.*DLL Name: //p' \
      | grep -v -i -x -e KERNEL32.dll -e msvcrt.dll -e 'api-ms-win-.*' -e ucrtbase.dll || true)
    [ -z "$dlls" ] || fail "ftsdegrade.exe needs DLLs beyond Windows' own: $dlls"
  fi
else
  echo "package: no x86_64-w64-mingw32-g++; Windows ZIP skipped"
fi

echo "package: all checks passed in $((SECONDS - start)) s"
