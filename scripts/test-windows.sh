#!/usr/bin/env bash
# Builds the Windows programs (scripts/windows-build.sh) and runs their tests under wine in a private
# prefix, then installs and uninstalls the installer there.
#
# Usage: scripts/test-windows.sh [--prebuilt] [ctest arguments...]
#   --prebuilt     test the programs already in the build folder: only dist-win/, the zip and the
#                  installer are made again
#   SD_WIN_BUILD   the build folder (default build-win in the clone); the other variables of
#                  scripts/windows-build.sh apply too
#   SD_WINEPREFIX  the wine prefix (default wineprefix in the build folder), made on first use
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_args=()
if [[ ${1:-} == --prebuilt ]]; then
    build_args=(--package-only)
    shift
fi
SD_WIN_BUILD=$(realpath -m "${SD_WIN_BUILD:-$repo/build-win}")
export SD_WIN_BUILD
dist=$(realpath -m "${SD_WIN_DIST:-$repo/dist-win}")

start=$SECONDS
"$repo/scripts/windows-build.sh" "${build_args[@]}"
built=$SECONDS

WINEPREFIX=$(realpath -m "${SD_WINEPREFIX:-$SD_WIN_BUILD/wineprefix}")
export WINEPREFIX
export WINEDEBUG=-all
# The prefix is this run's own: a server an interrupted run left is stopped.
wineserver -k 2>/dev/null || true
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "== making the wine prefix $WINEPREFIX"
    wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w
fi
# One server for the whole run, and wine's own processes started before ctest: otherwise the first
# test starts them with ctest's pipes, which then never close and ctest waits for ever.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

rc=0
echo "== ctest in $SD_WIN_BUILD under wine"
(cd "$SD_WIN_BUILD" && ctest --output-on-failure -j"$(nproc)" "$@") || rc=$?
tested=$SECONDS

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$SD_WIN_BUILD/CMakeCache.txt")
echo "== the installer"
"$repo/scripts/test-windows-installer.sh" "$(dirname "$dist")/servicedesk-$version-setup.exe" || rc=1

echo "test-windows: build $((built - start)) s, tests $((tested - built)) s, installer $((SECONDS - tested)) s"
exit $rc
