#!/usr/bin/env bash
# Cross-checks the JCAMP-DX reader with an independent one: the npm package
# jcampconverter reads every readable fixture of tests/data/readers (and the
# JCAMP-DX inputs of the recorded runs) and its
# points must agree with the project's reader (tests' read_dump) within
# 1e-9 relative. jcampconverter does not read ##XYPOINTS= tables: those
# fixtures are left to the unit tests.
#
#   .ci/readers.sh [BUILD_DIR]      (BUILD_DIR defaults to build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jcamp_version=12.5.3

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "readers: installing nodejs and npm"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
node_dir=$root/.ci/node
if [ "$(cd "$node_dir" 2>/dev/null && node -p "require('./node_modules/jcampconverter/package.json').version" 2>/dev/null)" != "$jcamp_version" ]; then
  echo "readers: installing jcampconverter@$jcamp_version into .ci/node"
  timeout 300 npm install --prefix "$node_dir" "jcampconverter@$jcamp_version" --no-audit --no-fund --loglevel=error >/dev/null
fi

cmake --build "$build" --target read_dump >/dev/null
dump=$(mktemp -d)
trap 'rm -rf "$dump"' EXIT
files=()
for f in "$root"/tests/data/readers/*.jdx "$root"/tests/data/readers/warned/*.jdx \
         "$root"/tests/data/e2e/formats_*/work/*.jdx; do
  case $f in */broken.jdx) continue ;; esac  # refused on purpose
  if grep -q '^##XYPOINTS=' "$f"; then
    echo "readers: $(basename "$f") skipped (jcampconverter reads no ##XYPOINTS= table)"
  else
    files+=("$f")
  fi
done
for f in "${files[@]}"; do
  "$build/tests/read_dump" "$f" >"$dump/$(basename "$f").dump"
done
timeout 120 node "$root/.ci/readers_jcamp.mjs" "$dump" "${files[@]}"
echo "readers: ${#files[@]} fixtures agree with jcampconverter"
