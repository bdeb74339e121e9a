#!/usr/bin/env bash
# Builds the libFuzzer targets with the address and undefined-behaviour
# sanitizers, runs the inputs of past findings, then fuzzes each target in
# turn for FUZZ_SECONDS (default 30: six targets in about three minutes
# plus the build) or FUZZ_RUNS inputs, whichever ends first. The corpus grows
# in build-fuzz/corpus/ from run to run; a crash, hang, leak or sanitizer
# report fails the step and leaves the input in build-fuzz/artifacts/.
#   FUZZ_SECONDS=1800 FUZZ_RUNS=10000000 nice bash .ci/fuzz.sh   # a longer local run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-30}
runs=${FUZZ_RUNS:--1}
targets=(${FUZZ_TARGETS:-fuzz_spc_reader fuzz_jcamp_reader fuzz_text_reader fuzz_param_reader fuzz_spc_pipeline
  fuzz_capi})

dir=build-fuzz
start=$SECONDS
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DFTSD_FUZZ=ON -DFTSD_SANITIZE=ON -DFTSD_TESTS=OFF \
  -DFTSD_CAPI_TESTS=OFF -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]}"
# The regression inputs of the targets built only: FUZZ_TARGETS may name any
# subset.
chosen=$(IFS='|'; echo "${targets[*]}")
ctest --test-dir "$dir" --output-on-failure -R "^($chosen)_regressions\$"
echo "fuzz: built and ran the regression inputs in $((SECONDS - start)) s"

# Seeds: the committed corpus, the project's test data and, when present, the
# shared sample files and acceptance cases beside the repository. A pipeline
# seed is a parameter text, a NUL byte and a spectrum; a C interface seed a
# settings line, a NUL byte and a spectrum. (The fuzz build's engine holds
# 4096 points: longer spectra are refused as too large, which is a path too.)
seed_dir() {
  local d=$dir/seeds/$1
  rm -rf "$d"
  mkdir -p "$d"
  echo "$d"
}
add_seeds() {  # add_seeds DIR PARAMS FILE...: copies under content names,
  local d=$1 params=$2 f  # after PARAMS and a NUL byte when PARAMS is given
  shift 2
  for f in "$@"; do
    [ -f "$f" ] || continue
    local tmp=$d/.new
    { [ -z "$params" ] || printf '%s\0' "$params"; cat "$f"; } >"$tmp"
    mv "$tmp" "$d/$(sha1sum "$tmp" | cut -c1-16)"
  done
}
shopt -s nullglob
shared=../shared
spc_files=(tests/data/spc/*.spc tests/data/e2e/*/work/*.spc tests/data/e2e/*/work/*/*.spc
           "$shared"/spc-samples/*.spc "$shared"/acceptance/cases/*/work/*.spc
           "$shared"/acceptance/cases/*/work/*/*.spc)
param_files=(tests/data/e2e/*/work/varnetto.dat "$shared"/acceptance/cases/*/work/varnetto.dat)

d=$(seed_dir fuzz_spc_reader)
add_seeds "$d" "" fuzz/corpus/spc/* "${spc_files[@]}"
d=$(seed_dir fuzz_jcamp_reader)
add_seeds "$d" "" fuzz/corpus/jcamp/* tests/data/readers/*.jdx tests/data/readers/*/*.jdx
d=$(seed_dir fuzz_text_reader)
add_seeds "$d" "" fuzz/corpus/text/* tests/data/readers/*.csv tests/data/readers/*.txt
d=$(seed_dir fuzz_param_reader)
add_seeds "$d" "" fuzz/corpus/param/* "${param_files[@]}"
d=$(seed_dir fuzz_spc_pipeline)
add_seeds "$d" "" fuzz/corpus/pipeline/*
add_seeds "$d" $'0\n1.0\n0.0\n1\n0\n20000\n0\n' "${spc_files[@]}"
d=$(seed_dir fuzz_capi)
add_seeds "$d" "" fuzz/corpus/capi/*
add_seeds "$d" "1 * * 0 4" "${spc_files[@]}"

declare -A options=(
  [fuzz_spc_reader]="-max_len=4096"
  [fuzz_jcamp_reader]="-max_len=4096 -dict=$root/fuzz/jcamp.dict"
  [fuzz_text_reader]="-max_len=2048"
  [fuzz_param_reader]="-max_len=2048 -dict=$root/fuzz/param.dict"
  [fuzz_spc_pipeline]="-max_len=16384"
  [fuzz_capi]="-max_len=16384"
)

status=0
summary=()
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t
  artifacts=$dir/artifacts/$t
  log=$dir/logs/$t.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "fuzz: $t for ${seconds} s"
  rc=0
  # shellcheck disable=SC2086
  "$dir/fuzz/$t" ${options[$t]} -max_total_time="$seconds" -runs="$runs" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/$artifacts/" \
    "$corpus" "$dir/seeds/$t" >"$log" 2>&1 || rc=$?
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\)\/.*/cov \1, ft \2, corpus \3/p' \
    <<<"$done_line")
  if [ $rc -ne 0 ]; then
    status=1
    summary+=("$t: FAILED (exit $rc), log $log")
    echo "---- $t: last lines of $log"
    tail -n 40 "$log"
    ls -l "$artifacts"
  else
    summary+=("$t: ${execs:-?} runs (${rate:-?}/s), ${cov:-no coverage line}")
  fi
done

echo "fuzz summary:"
printf '  %s\n' "${summary[@]}"
exit $status
