#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (outside the checkout). A
# third build, of the core library alone with ThreadSanitizer, runs the tests
# that start threads; then the headless demo runs once light and once dark
# against a fast demo service.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs=$(nproc)

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The sanitizer build's folder lies outside the checkout, so that every run
# also proves that a build folder anywhere builds; one folder per checkout,
# kept between runs.
asan_dir="${TMPDIR:-/tmp}/updater-asan-$(pwd | cksum | cut -d' ' -f1)"
build build/release -DCMAKE_BUILD_TYPE=Release
build "$asan_dir" -DCMAKE_BUILD_TYPE=Debug -DUPDATER_SANITIZE=ON
build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATER_TSAN=ON -DUPDATER_BENCH=OFF

status=0
failures=()      # "stage: test" for the summary at the end
failed_dirs=()   # build folders whose failed tests are run once more at the end
# Runs one build's tests; a failed test is named again at the very end, so
# that the tail of a long run says what failed and where.
run_ctest() { # stage, build dir, extra ctest args...
  local stage=$1 dir=$2; shift 2
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@"; then
    status=1
    local log="$dir/Testing/Temporary/LastTestsFailed.log" line
    if [ -s "$log" ]; then
      while IFS= read -r line; do failures+=("$stage: ${line#*:}"); done <"$log"
    else
      failures+=("$stage: (no test named; see above)")
    fi
    failed_dirs+=("$dir")
  fi
}
echo "== tests: release build"
run_ctest release build/release
echo "== tests: sanitizer build (in $asan_dir)"
run_ctest sanitizer "$asan_dir"
echo "== tests: thread-sanitizer build (label threads)"
tsan_run() { ctest --test-dir build/tsan -L threads -j "$jobs" --output-on-failure; }
# The sanitizer's runtime refuses some kernels' address layouts; without
# address randomisation it always finds its own.
if ! tsan_run; then
  if ! { command -v setarch >/dev/null && setarch "$(uname -m)" -R bash -c "$(declare -f tsan_run); tsan_run"; }; then
    status=1
    failures+=("thread-sanitizer: see above")
  fi
fi
echo "== headless demo: light, then dark"
BUILD_DIR=build/release DEMO_RATE=8388608 DEMO_PAYLOAD=65536 DEMO_TIME_LIMIT=120 \
  bash tools/demo-runs.sh 2 || { status=1; failures+=("demo: a run did not install every chosen module"); }
if [ $status = 0 ]; then
  echo "== every test passed"
else
  # Each failed test once more, alone: whether it fails again, and its own
  # words, where the end of the output shows them. The run stays failed.
  for dir in "${failed_dirs[@]}"; do
    echo "== once more, alone: the failed tests of $dir"
    ctest --test-dir "$dir" --rerun-failed --output-on-failure 2>&1 \
      | grep -E "Failure|Expected|Which is|Value of|Actual|  actual|tests passed|Test +#|Exception|Timeout" | tail -n 40 || true
  done
  echo "== failed:"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
