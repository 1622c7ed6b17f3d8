#!/usr/bin/env bash
# Builds the Debian package from the build folder as scripts/package.sh does (lintian included) and
# checks what it installs, what it depends on, and that the programs started from the unpacked
# package find their files and keep the shop in the user's folder. Usage: test_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
program=""
cleanup() {
    [[ -n $program ]] && kill "$program" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$source_dir/scripts/package.sh" "$build_dir" "$work" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "packaging failed"
}
debs=("$work"/servicedesk_*_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "no single package in $work: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb --field "$deb" "$1"; }

dpkg-deb -c "$deb" | awk '{print $1, $NF}' | sed 's| \./| /|' >"$work/contents"
has() {
    grep -qxF -e "$1" "$work/contents" || fail "the package lacks $1 (as $2)"
}
has "-rwxr-xr-x /usr/bin/servicedesk" "program"
has "-rwxr-xr-x /usr/bin/dbcompact" "program"
has "-rw-r--r-- /usr/share/servicedesk/database/database.mdb" "delivered database"
has "-rw-r--r-- /usr/share/servicedesk/image/001.jpg" "delivered picture"
has "-rw-r--r-- /usr/share/servicedesk/guide/index.html" "user guide"
has "-rw-r--r-- /usr/share/applications/servicedesk.desktop" "menu entry"
has "-rw-r--r-- /usr/share/applications/dbcompact.desktop" "menu entry"
has "-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/servicedesk.svg" "icon"
has "-rw-r--r-- /usr/share/icons/hicolor/48x48/apps/servicedesk.png" "icon"
has "-rw-r--r-- /usr/share/doc/servicedesk/copyright" "copyright"
has "-rw-r--r-- /usr/share/doc/servicedesk/changelog.gz" "changelog"
has "-rw-r--r-- /usr/share/man/man1/servicedesk.1.gz" "manual page"
has "-rw-r--r-- /usr/share/man/man1/dbcompact.1.gz" "manual page"
# The guide's pictures are all there.
for img in $(grep -o 'img/[a-z]*\.png' "$source_dir/docs/guide/index.html" | sort -u); do
    has "-rw-r--r-- /usr/share/servicedesk/guide/$img" "guide picture"
done
# Everything in /usr, and no shop data: it lives in each user's data folder.
if grep -vE '^[^ ]+ /usr/' "$work/contents"; then
    fail "the package holds files outside /usr"
fi
if grep -E ' /usr/bin/(database|image|backup|myini\.ini)' "$work/contents"; then
    fail "the package holds shop data"
fi

depends=$(field Depends)
for dep in libc6 libstdc++6 libqt6widgets6 libqt6printsupport6 libsqlcipher0 libssl3 libmdb3 libxlsxwriter4 libpq5 libqrencode4 \
    qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei; do
    [[ ",$depends," == *[\ ,]$dep[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done
[[ "$(field Package)" == servicedesk ]] || fail "package name"
(($(field Installed-Size) < 25 * 1024)) || fail "installed size $(field Installed-Size) KiB"
[[ $(field Description | sed -n '2,$p' | wc -l) -ge 3 ]] || fail "no extended description"

mkdir "$work/x"
dpkg-deb -x "$deb" "$work/x"
for exe in servicedesk dbcompact; do
    file "$work/x/usr/bin/$exe" | grep -q ', stripped' || fail "$exe is not stripped"
done
zcat "$work/x/usr/share/doc/servicedesk/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $logged == "$(field Version)" ]] || fail "the changelog's last entry is $logged, the package $(field Version)"
head -1 "$work/x/usr/share/doc/servicedesk/copyright" |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || fail "copyright format"

for name in servicedesk:电脑公司销售维修管理 dbcompact:数据库压缩工具; do
    entry=$work/x/usr/share/applications/${name%%:*}.desktop
    grep -qxF "Name=${name#*:}" "$entry" || fail "menu entry name of ${name%%:*}"
    grep -qxF 'Icon=servicedesk' "$entry" || fail "menu entry icon"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [[ -x $work/x$exec_line ]] || fail "menu entry starts $exec_line, which the package lacks"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work"/x/usr/share/applications/*.desktop
fi

# Started from the unpacked package (writable here, as /usr is for root): the first start copies the
# delivered database and picture into the user's data folder and writes nothing beside the program.
mkdir "$work/home" "$work/tmp"
before=$(cd "$work/x" && find . | sort | md5sum)
HOME=$work/home TMPDIR=$work/tmp XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen "$work/x/usr/bin/servicedesk" \
    >"$work/program.log" 2>&1 &
program=$!
data=$work/home/.local/share/servicedesk
for _ in $(seq 1 100); do
    [[ -f $data/image/001.jpg ]] && break
    kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "servicedesk ended at start"; }
    sleep 0.2
done
sleep 1
kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "servicedesk ended at start"; }
kill "$program"
wait "$program" 2>/dev/null || true
program=""
# The start opens the copy (and may bring it up to date), so it is no longer the delivered bytes; a
# failure would be in the log.
[[ -s $data/database/database.mdb ]] || fail "the user's data folder has no copy of the delivered database"
[[ ! -s $data/servicedesk.log ]] || fail "the start failed: $(cat "$data/servicedesk.log")"
cmp -s "$data/image/001.jpg" "$work/x/usr/share/servicedesk/image/001.jpg" || fail "no copy of the picture"
[[ -d $data/backup ]] || fail "no backup folder"
[[ $(cd "$work/x" && find . | sort | md5sum) == "$before" ]] || fail "the program wrote into the package's folders"
echo "PASS"
