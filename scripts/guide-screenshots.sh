#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/guide/img/*.png) from the real windows on a demo shop
# that the benchmark's generator makes, under a virtual display with a window manager, so that
# they follow the program. Usage: scripts/guide-screenshots.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"$(nproc)" --target sd_guideshots sd_bench sd_assets
# The same seed gives the same shop: the pictures change only when the windows do.
shop=$("$build/bench/sd_bench" --scale demo --seed 1 --data-dir "$build/guide-shop" --generate-only | tail -n 1)
mkdir -p docs/guide/img
rm -f docs/guide/img/*.png
# The window manager draws the frames and title bars a clerk sees; without one the windows are
# taken without them.
run='"$@"'
if command -v openbox >/dev/null; then
    run='openbox & wm=$!; sleep 1; "$@"; status=$?; kill $wm; exit $status'
fi
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$run" shots \
    "$build/sd_guideshots" "$shop" "$build/assets" docs/guide/img
# Fewer colours keep the committed pictures small.
if command -v pngquant >/dev/null; then
    pngquant --force --ext .png --quality 50-85 --speed 1 --skip-if-larger docs/guide/img/*.png || true
fi
