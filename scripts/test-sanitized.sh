#!/usr/bin/env bash
# Builds the tests once more with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan
# and runs them there: the first fault of any kind ends its test with a report. Run scripts/setup.sh
# (or scripts/test.sh) first. Usage: scripts/test-sanitized.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSD_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
# A leak is a fault as well. None of the libraries below the program leaves one at exit, so
# nothing is suppressed.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
