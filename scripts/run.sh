#!/usr/bin/env bash
# Sets up and builds the two programs (not the tests: scripts/test.sh builds those), lays out the
# program folder ./dist (with the delivered database when it has none yet; later runs update the
# programs and keep the shop's database, backups, settings and pictures), and starts servicedesk
# there. The X display is the user's; QT_QPA_PLATFORM=offscreen runs it headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --programs
scripts/layout.sh dist build
exec dist/servicedesk "$@"
