#!/usr/bin/env bash
# Builds the Debian package (servicedesk_<version>_<arch>.deb) from a finished build: the programs
# under /opt/servicedesk, menu entries and icon under /usr/share. Usage: scripts/package.sh [BUILD [OUT]]
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath "${2:-$build}")
cmake --build "$build" -j"$(nproc)"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
ls "$out"/servicedesk_*.deb
