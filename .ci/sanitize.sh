#!/usr/bin/env bash
# The whole test suite built with clang's address and undefined-behaviour
# sanitizers (any report aborts the test that caused it).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-asan
start=$SECONDS
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFTSD_SANITIZE=ON -DFTSD_BENCH=OFF >/dev/null
cmake --build "$dir" -j2
built=$((SECONDS - start))

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir "$dir" -j2 --output-on-failure || status=$?
echo "sanitize: built in ${built} s, tests in $((SECONDS - start - built)) s, status ${status}"
exit $status
