#!/usr/bin/env bash
# Builds the Debian package (servicedesk_<version>_<arch>.deb) from a finished build: the stripped
# programs in /usr/bin, their files in /usr/share/servicedesk, menu entries, icon and manual pages.
# lintian checks it (no error or warning passes). Usage: scripts/package.sh [BUILD [OUT]]
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath "${2:-$build}")
cmake --build "$build" -j"$(nproc)"
mkdir -p "$out"
rm -f "$out"/servicedesk_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/servicedesk_*.deb)
# The reasons for the complaints it accepts are in packaging/lintian/servicedesk.
lintian --fail-on error,warning "$deb"
echo "$deb"
