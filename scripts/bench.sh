#!/usr/bin/env bash
# Sets up, builds the benchmark and runs it at the reference scale (100 000 customers, 500 000 sales,
# 500 000 repairs), or at twice that with --scale 2x. The generated shop is kept in
# build/bench/data-<scale> for later runs unless --data-dir names another folder; the table is also
# written to build/bench/report-<scale>.md.
# Extra arguments go to sd_bench (for example --scale small, --runs 5, --only 'Export').
set -euo pipefail
cd "$(dirname "$0")/.."
scale=reference
data_dir=
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
    --scale) scale="${args[i + 1]:-reference}" ;;
    --scale=*) scale="${args[i]#--scale=}" ;;
    --data-dir | --data-dir=*) data_dir=given ;;
    esac
done
if [[ -z "$data_dir" ]]; then
    args+=(--data-dir "build/bench/data-$scale")
fi
scripts/setup.sh
cmake --build build --target sd_bench -j"$(nproc)"
QT_QPA_PLATFORM=offscreen build/bench/sd_bench --output "build/bench/report-$scale.md" "${args[@]}"
