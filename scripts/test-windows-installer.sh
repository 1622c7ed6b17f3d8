#!/usr/bin/env bash
# Installs the Windows installer silently under wine, checks the programs and the Start-menu entries,
# uninstalls silently and checks that the programs are gone and the shop's data stays.
#
# Usage: scripts/test-windows-installer.sh SETUP.exe   (in $WINEPREFIX, already initialised)
set -euo pipefail

setup=$(realpath "${1:?usage: scripts/test-windows-installer.sh SETUP.exe}")
: "${WINEPREFIX:?set WINEPREFIX to an initialised wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all}

fail() {
    echo "test-windows-installer: $*" >&2
    exit 1
}

# A Windows folder as a Linux path.
folder() {
    winepath -u "$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null
}

program_files=$(folder ProgramW6432)
appdata=$(folder APPDATA)
menu=$(folder ProgramData)/Microsoft/Windows/Start\ Menu/Programs/电脑公司销售维修管理
installed=$program_files/servicedesk

# The shop's data from an earlier installation.
mkdir -p "$appdata/servicedesk"
echo "the shop's books" >"$appdata/servicedesk/marker.txt"

wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed ($?)"
for f in servicedesk.exe dbcompact.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
         translations/qtbase_zh_CN.qm share/servicedesk/database/database.mdb; do
    [[ -f $installed/$f ]] || fail "not installed: $installed/$f"
done
for d in database image backup; do
    [[ ! -e $installed/$d ]] || fail "the portable folder $d/ was installed under Program Files"
done
for link in 电脑公司销售维修管理 数据库压缩工具; do
    [[ -f $menu/$link.lnk ]] || fail "no Start-menu entry $menu/$link.lnk"
done

# The uninstaller copies itself away and returns at once: wait for it to finish its work (the server
# may be persistent, so not `wineserver -w`).
wine "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed ($?)"
for _ in $(seq 120); do
    [[ -e $installed || -e $menu ]] || break
    sleep 0.5
done
[[ ! -e $installed ]] || fail "the uninstaller left $(find "$installed" | head -5 | tr '\n' ' ')"
[[ ! -e $menu ]] || fail "the uninstaller left the Start-menu folder $menu"
[[ $(cat "$appdata/servicedesk/marker.txt" 2>/dev/null) == "the shop's books" ]] \
    || fail "the uninstaller removed the shop's data in $appdata/servicedesk"
rm -rf "$appdata/servicedesk"
echo "installer: installed, uninstalled, the shop's data kept"
