#!/usr/bin/env bash
# Sets up, builds the benchmark and runs it at the reference scale (100 000 customers, 500 000 sales,
# 500 000 repairs). The generated shop is kept in build/bench/data for later runs.
# Extra arguments go to sd_bench (for example --scale small, --runs 5, --only 'Export').
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --build build --target sd_bench -j"$(nproc)"
QT_QPA_PLATFORM=offscreen build/bench/sd_bench --output build/bench/report.md "$@"
