#!/usr/bin/env bash
# Reads the CSV, JCAMP-DX and SVG exports of a run back with independent
# readers and compares them with the .bpd results they belong to.
#
#   .ci/exports.sh [BUILD_DIR]      (BUILD_DIR defaults to build)
#
# Writes the shipped example into a scratch directory and runs
#   BUILD_DIR/ftsdegrade --csv --jcamp --plot -C DIR
# there. Then, for every
# DIR/out/NAME.bpd:
#   csv  Python's csv module reads NAME.csv; every point matches the .bpd
#   jdx  the npm package jcampconverter reads NAME.jdx; every point matches
#        the CSV within half of YFACTOR
#   svg  Python's XML parser accepts NAME.svg; rsvg-convert renders it to
#        PNG and both curves have pixels inside the plot area
# Tools that are missing are installed first (apt-get, npm into .ci/node).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
py=/usr/bin/python3
jcamp_version=12.5.3

# --- tools -------------------------------------------------------------------
missing=()
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ -x "$py" ] || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "exports: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
node_dir=$root/.ci/node
if [ "$(cd "$node_dir" 2>/dev/null && node -p "require('./node_modules/jcampconverter/package.json').version" 2>/dev/null)" != "$jcamp_version" ]; then
  echo "exports: installing jcampconverter@$jcamp_version into .ci/node"
  npm install --prefix "$node_dir" "jcampconverter@$jcamp_version" --no-audit --no-fund --loglevel=error >/dev/null
fi

# --- a run with exports --------------------------------------------------------
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
"$build/examples/make_example" "$run" >/dev/null
"$build/ftsdegrade" --csv --jcamp --plot -C "$run" </dev/null >/dev/null

shopt -s nullglob
bpds=("$run"/out/*.bpd)
if [ ${#bpds[@]} -eq 0 ]; then
  echo "exports: FAIL no .bpd results in $run/out"
  exit 1
fi

failed=0
check() {  # name, command...
  local what=$1
  shift
  local out
  if out=$("$@" 2>&1); then
    echo "exports: ok   $what: $out"
  else
    echo "exports: FAIL $what: $out"
    failed=1
  fi
}

for bpd in "${bpds[@]}"; do
  base=${bpd%.bpd}
  name=$(basename "$base")
  check "$name.csv" "$py" "$root/.ci/exports_csv.py" "$bpd" "$base.csv"
  check "$name.jdx" node "$root/.ci/exports_jcamp.mjs" "$base.jdx" "$base.csv"
  check "$name.svg" bash -c 'rsvg-convert "$1" -o "$2" && "$3" "$4" "$1" "$2"' _ \
    "$base.svg" "$run/$name.png" "$py" "$root/.ci/exports_svg.py"
done

if [ "$failed" -ne 0 ]; then
  echo "exports: FAILED"
  exit 1
fi
echo "exports: all ${#bpds[@]} results read back"
