#!/usr/bin/env bash
# Lays out the program folder DIR from the build folder BUILD (default: build). The programs and
# every other installed program file are brought up to date on every run; the shop's data —
# database/, backup/, image/ and myini.ini — are put in place only where they are missing and are
# otherwise left exactly as they are. Usage: scripts/layout.sh DIR [BUILD]
set -euo pipefail
dir=${1:?usage: scripts/layout.sh DIR [BUILD]}
build=${2:-build}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
mkdir -p "$dir"

shopt -s dotglob nullglob
for entry in "$stage"/*; do
    name=${entry##*/}
    target=$dir/$name
    case $name in
    database | backup | image | myini.ini)
        if [[ ! -e $target && ! -L $target ]]; then
            cp -a "$entry" "$target"
        fi
        ;;
    *)
        # Beside the target, then renamed over it: a running program keeps its old file.
        rm -rf "$dir/.$name.new"
        cp -a "$entry" "$dir/.$name.new"
        if [[ -d $target && ! -L $target ]]; then
            rm -rf "$target"
        fi
        mv -fT "$dir/.$name.new" "$target"
        ;;
    esac
done
echo "program folder: $dir"
