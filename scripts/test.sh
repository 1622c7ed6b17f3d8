#!/usr/bin/env bash
# Sets up (with LibreOffice for the interop tests) and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --with-interop
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
