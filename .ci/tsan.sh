#!/usr/bin/env bash
# ThreadSanitizer: a clang build of the tool, the reduce tests and the
# end-to-end tests with -fsanitize=thread, then
#   - the two-thread reduction tests (reduce_tests, suite Threads),
#   - the twiddle storage shared by threads (transform_tests,
#     Fft.SharedStorageServesSeveralThreadsAtOnce),
#   - the releaser of replaced files (app_tests, suite FileReleaser),
#   - the ordered-commit tests (e2e_tests, suite OrderedCommit), which start
#     the instrumented tool with -j 2 and -j 4, and the full-disk tests
#     (suite FullDisk), whose look-ahead writes fail and are done again,
#   - identify's threads (e2e_tests, suite IdentifyCommand).
# Every report of every process (the tests and each tool they start) goes to
# a file of its own under build-tsan/tsan-logs/; any such file fails the step,
# as does a failing test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dir=build-tsan
start=$SECONDS
flags="-fsanitize=thread -fno-omit-frame-pointer -g"
# Tests are listed when they run, not right after linking: the listing would
# run an instrumented program inside the build, before the checks below.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
  -DFTSD_BENCH=OFF -DFTSD_CAPI_TESTS=OFF >/dev/null
cmake --build "$dir" -j2 --target ftsdegrade ftsdegrade_faults make_example reduce_tests transform_tests app_tests e2e_tests
built=$((SECONDS - start))

logs=$root/$dir/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66:log_path=$logs/report:suppressions=$root/.ci/tsan.supp"

# ThreadSanitizer's memory layout does not fit every randomised address
# space (newer kernels place mappings where it expects its shadow): when a
# trivial run fails so, everything runs with address randomisation off,
# which the tools started by the tests inherit.
launch=()
probe=$("$dir/ftsdegrade" --version 2>&1 </dev/null) || true
if ! grep -q '^ftsdegrade ' <<<"$probe" || compgen -G "$logs/report*" >/dev/null; then
  echo "tsan: the instrumented tool does not start as it is:"
  sed -n '1,5p' <<<"$probe"
  cat "$logs"/report* 2>/dev/null | sed -n '1,5p' || true
  rm -f "$logs"/report*
  command -v setarch >/dev/null || { echo "tsan: no setarch to turn address randomisation off"; exit 1; }
  launch=(setarch "$(uname -m)" -R)
  probe=$("${launch[@]}" "$dir/ftsdegrade" --version 2>&1 </dev/null) || true
  grep -q '^ftsdegrade ' <<<"$probe" || { echo "tsan: still failing under setarch -R:"; echo "$probe"; exit 1; }
  echo "tsan: running with address randomisation off (setarch -R)"
fi

status=0
tests=$SECONDS
"${launch[@]}" "$dir/tests/reduce_tests" --gtest_filter='Threads.*' --gtest_brief=1 </dev/null || status=$?
"${launch[@]}" "$dir/tests/transform_tests" --gtest_filter='Fft.SharedStorage*' --gtest_brief=1 </dev/null || status=$?
"${launch[@]}" "$dir/tests/app_tests" --gtest_filter='FileReleaser.*' --gtest_brief=1 </dev/null || status=$?
# identify spreads its screening, matches and ranking over threads and
# shares its library cache between them.
export FTSD_CACHE_DIR=$root/$dir/cache
"${launch[@]}" "$dir/tests/e2e_tests" --gtest_filter='OrderedCommit.*:FullDisk.*:IdentifyCommand.*' --gtest_brief=1 </dev/null || status=$?
# The page's server (its own program, ftsdegrade-serve) runs the verbs side
# by side: sixteen requests at once, a stop while a match runs, slow clients
# beside the page's files and a stop under a long fit.
if "$dir/ftsdegrade" --help 2>/dev/null | grep -q '^  serve '; then
  cmake --build "$dir" -j2 --target ftsdegrade-serve
  FTSD_TOOL="$root/$dir/ftsdegrade" FTSD_MAKE_EXAMPLE="$root/$dir/examples/make_example" FTSD_TEST_DATA="$root/tests/data" \
    "${launch[@]}" /usr/bin/python3 -m pytest -q -p no:cacheprovider "$root/tests/serve/test_api.py" \
    "$root/tests/serve/test_guard.py" -k "sixteen or stop_request or slow_clients or long_fit" </dev/null || status=$?
fi

# A test that passes still must have started the tool under ThreadSanitizer
# with several workers: check that the filters selected something.
for t in "reduce_tests Threads." "transform_tests Fft.SharedStorage" "app_tests FileReleaser." "e2e_tests OrderedCommit." \
  "e2e_tests IdentifyCommand."; do
  set -- $t
  n=$("${launch[@]}" "$dir/tests/$1" --gtest_list_tests --gtest_filter="$2*" </dev/null | grep -c '^  ' || true)
  if [ "$n" -eq 0 ]; then
    echo "tsan: no test of $2* in $1"
    status=1
  fi
done

shopt -s nullglob
reports=("$logs"/report*)
if [ ${#reports[@]} -gt 0 ]; then
  echo "tsan: ${#reports[@]} report file(s):"
  for r in "${reports[@]}"; do
    echo "---- $r"
    sed -n '1,80p' "$r"
  done
  status=1
fi
echo "tsan: built in ${built} s, tests in $((SECONDS - tests)) s, status ${status}"
exit $status
