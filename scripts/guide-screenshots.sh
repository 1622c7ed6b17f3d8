#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/guide/img/*.png) from the real windows under a virtual
# display, so that they follow the program. Usage: scripts/guide-screenshots.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"$(nproc)" --target sd_guideshots sd_assets
mkdir -p docs/guide/img
xvfb-run -a -s "-screen 0 1400x900x24" "$build/sd_guideshots" "$build/assets" docs/guide/img
# Fewer colours keep the committed pictures small.
if command -v pngquant >/dev/null; then
    pngquant --force --ext .png --quality 60-90 docs/guide/img/*.png || true
fi
