#!/usr/bin/env bash
# Builds the Debian package from the build folder as scripts/package.sh does and checks what it
# installs and what it depends on. Usage: test_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

dpkg-deb -c "$deb" | awk '{print $1, $NF}' | sed 's| \./| /|' >"$work/contents"
has() {
    grep -qxF -e "$1" "$work/contents" || fail "the package lacks $1 (as $2)"
}
has "-rwxr-xr-x /opt/servicedesk/servicedesk" "program"
has "-rwxr-xr-x /opt/servicedesk/dbcompact" "program"
has "-rw-r--r-- /opt/servicedesk/share/servicedesk/database/database.mdb" "delivered database"
has "-rw-r--r-- /opt/servicedesk/share/servicedesk/image/001.jpg" "delivered picture"
has "-rw-r--r-- /opt/servicedesk/share/servicedesk/guide/index.html" "user guide"
has "-rw-r--r-- /usr/share/applications/servicedesk.desktop" "menu entry"
has "-rw-r--r-- /usr/share/applications/dbcompact.desktop" "menu entry"
has "-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/servicedesk.svg" "icon"
has "-rw-r--r-- /usr/share/icons/hicolor/48x48/apps/servicedesk.png" "icon"
# The guide's pictures are all there.
for img in $(grep -o 'img/[a-z]*\.png' "$source_dir/docs/guide/index.html" | sort -u); do
    has "-rw-r--r-- /opt/servicedesk/share/servicedesk/guide/$img" "guide picture"
done
# The shop's data never comes with the package: it lives in each user's data folder.
if grep -E ' /opt/servicedesk/(database|image|backup|myini\.ini)' "$work/contents"; then
    fail "the package holds shop data in the program folder"
fi

depends=$(dpkg-deb --field "$deb" Depends)
for dep in libqt6widgets6 libqt6printsupport6 libsqlcipher0 libssl3 libmdb3 libxlsxwriter4 libpq5 libqrencode4 qt6-translations-l10n fonts-wqy-microhei; do
    [[ ",$depends," == *[\ ,]$dep[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done
[[ "$(dpkg-deb --field "$deb" Package)" == servicedesk ]] || fail "package name"

mkdir "$work/x"
dpkg-deb -x "$deb" "$work/x"
entry=$work/x/usr/share/applications/servicedesk.desktop
grep -qxF 'Name[zh_CN]=电脑公司销售维修管理' "$entry" || fail "menu entry name"
grep -qxF 'Categories=Office;' "$entry" || fail "menu entry category"
grep -qxF 'Icon=servicedesk' "$entry" || fail "menu entry icon"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ -x $work/x$exec_line ]] || fail "menu entry starts $exec_line, which the package lacks"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" "$work/x/usr/share/applications/dbcompact.desktop"
fi
echo "PASS"
