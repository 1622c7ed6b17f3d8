#!/usr/bin/env bash
# Installs what servicedesk needs from Debian's packages (skipping what is present), then
# configures and builds into ./build: everything, or with --programs only the two programs (and the
# files they ship with), not the tests. Usage: scripts/setup.sh [--with-interop] [--programs]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libsqlcipher-dev sqlcipher libssl-dev
          mdbtools-dev mdbtools libxlsxwriter-dev libqrencode-dev libpq-dev postgresql-15 fonts-wqy-microhei qt6-translations-l10n poppler-utils xauth xvfb
          zbar-tools  # the intake slip's test reads its QR code back
          file lintian  # scripts/package.sh
          openbox pngquant  # scripts/guide-screenshots.sh (window frames, small pictures)
          clang libclang-rt-14-dev)  # the last two for scripts/fuzz.sh (libFuzzer)
targets=()
for arg in "$@"; do
    case $arg in
    --with-interop) packages+=(libreoffice-calc-nogui libreoffice-writer-nogui) ;;
    --programs) targets=(--target servicedesk dbcompact) ;;
    *) echo "usage: scripts/setup.sh [--with-interop] [--programs]" >&2; exit 2 ;;
    esac
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" "${targets[@]}"
