#!/usr/bin/env bash
# Sets up, lays out a fresh program folder in ./dist with the delivered database, and starts
# servicedesk there. The X display is the user's; QT_QPA_PLATFORM=offscreen runs it headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
rm -rf dist
cmake --install build --prefix dist
exec dist/servicedesk "$@"
