#!/usr/bin/env bash
# Sets up, builds the benchmark and runs it at the reference scale (100 000 customers, 500 000 sales,
# 500 000 repairs), or at twice that with --scale 2x. The generated shop is kept in
# build/bench/data-<scale> for later runs unless --data-dir names another folder; the table is also
# written to build/bench/report-<scale>.md.
# With --backend postgresql (or --postgresql) the run starts a throwaway PostgreSQL cluster of its own
# (fsync on, socket only, stopped at the end), loads the shop into it and measures the same scenarios
# there beside the file's, then several workstations at once; the report goes to
# build/bench/report-<scale>-postgresql.md.
# Extra arguments go to sd_bench (for example --scale small, --runs 5, --only 'Export').
set -euo pipefail
cd "$(dirname "$0")/.."
scale=reference
data_dir=
backend=file
args=()
given=("$@")
for ((i = 0; i < ${#given[@]}; i++)); do
    case "${given[i]}" in
    --backend)
        backend="${given[i + 1]:-}"
        i=$((i + 1))
        continue
        ;;
    --backend=*)
        backend="${given[i]#--backend=}"
        continue
        ;;
    --postgresql)
        backend=postgresql
        continue
        ;;
    --scale) scale="${given[i + 1]:-reference}" ;;
    --scale=*) scale="${given[i]#--scale=}" ;;
    --data-dir | --data-dir=*) data_dir=given ;;
    esac
    args+=("${given[i]}")
done
case "$backend" in
file | sqlcipher) report="build/bench/report-$scale.md" ;;
postgresql) report="build/bench/report-$scale-postgresql.md" ;;
*)
    echo "unknown backend $backend (file or postgresql)" >&2
    exit 2
    ;;
esac
if [[ -z "$data_dir" ]]; then
    args+=(--data-dir "build/bench/data-$scale")
fi
scripts/setup.sh
cmake --build build --target sd_bench -j"$(nproc)"
if [[ $backend == postgresql ]]; then
    cluster="$PWD/build/bench/pgcluster-$$"
    port=54339
    trap 'scripts/pg-cluster.sh stop "$cluster"' EXIT
    scripts/pg-cluster.sh start "$cluster" "$port" --fsync
    args+=(--pg-host "$cluster" --pg-port "$port")
fi
QT_QPA_PLATFORM=offscreen build/bench/sd_bench --output "$report" "${args[@]}"
