#!/usr/bin/env bash
# Plays the Windows programs end to end under Xvfb and wine, driven as a user drives them (keys and
# clicks through xdotool), then checks from Linux what they wrote:
#   1. servicedesk.exe on a fresh portable folder: log in, add a customer, save a sale and a repair,
#      export the day's sales as XLSX, print the day's repairs from the preview (to a wine printer
#      whose output ghostscript turns into a PDF), close with the automatic backup; dbcompact.exe
#      compacts the file.
#   2. servicedesk.exe on a folder holding the shop's old Jet file: converted at the first start,
#      with its Chinese names.
#   3. The installer: the installed program starts and keeps its books; the uninstaller removes the
#      program and leaves the shop's data as it was, both in %APPDATA%\servicedesk and what the
#      program wrote beside itself (under wine, as root, Program Files is writable, so the installed
#      program keeps its data there as a portable copy does).
# Usage: scripts/smoke-windows.sh   (after scripts/windows-build.sh)
#   SD_WIN_BUILD, SD_WIN_DIST  as in scripts/windows-build.sh
#   SD_WINEPREFIX  the wine prefix (default smoke-wineprefix in the build folder: it gets a printer,
#                  which the tests' prefix must not have), made on first use
#   SD_SMOKE_DIR   where the folders, the files and the screenshots go (default smoke in the build folder)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${SD_WIN_BUILD:-$repo/build-win}")
dist=$(realpath -m "${SD_WIN_DIST:-$repo/dist-win}")
out=$(realpath -m "${SD_SMOKE_DIR:-$build/smoke}")
fixture=$repo/tests/fixtures/jet4/database.mdb
key=qmzorbvexkdu7pw

export WINEPREFIX
WINEPREFIX=$(realpath -m "${SD_WINEPREFIX:-$build/smoke-wineprefix}")
export WINEDEBUG=-all

fail() {
    echo "smoke-windows: $*" >&2
    if [[ -n ${DISPLAY:-} ]] && command -v import >/dev/null && import -window root "$out/failure.png" 2>/dev/null; then
        echo "   the screen: $out/failure.png" >&2
    fi
    exit 1
}

[[ -f $dist/servicedesk.exe && -f $dist/dbcompact.exe ]] || fail "no programs in $dist: run scripts/windows-build.sh"

# What drives the programs and reads their files (wine and MinGW come with scripts/windows-build.sh).
packages=(xvfb xauth xdotool x11-utils ghostscript sqlcipher unzip poppler-utils)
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
ppd=$(ls /usr/share/ghostscript/*/lib/ghostpdf.ppd 2>/dev/null | head -1)
[[ -n $ppd ]] || fail "ghostscript's ghostpdf.ppd is missing"

rm -rf "$out"
mkdir -p "$out"

# --- the display and wine ------------------------------------------------------------------------------

xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the file.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $out/display ]] && break
    sleep 0.1
done
[[ -s $out/display ]] || fail "Xvfb did not start (see $out/xvfb.log)"
export DISPLAY=:$(head -1 "$out/display")

wineserver -k 2>/dev/null || true
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "== making the wine prefix $WINEPREFIX"
    wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w
fi
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

# The shop's printer: what is printed on LPT1: goes through ps2pdf into print.pdf.
printer_tool=$out/smoke-windows-printer.exe
x86_64-w64-mingw32-gcc-posix -municode -O2 -Wall -Wextra "$repo/scripts/smoke-windows-printer.c" \
    -o "$printer_tool" -lwinspool || fail "the printer tool did not build"
wine "$printer_tool" 打印机 "$(winepath -w "$ppd")" LPT1: </dev/null || fail "no printer could be made in $WINEPREFIX"
pdf=$out/print.pdf
wine reg add 'HKCU\Software\Wine\Printing\Spooler' /v LPT1: /d "|ps2pdf - '$pdf'" /f </dev/null >/dev/null 2>&1 \
    || fail "the printer's port could not be set"

# --- driving the windows -------------------------------------------------------------------------------

# Each program runs in a wine desktop of its own, as on a PC: one screen-sized window in which the
# program's windows have the positions Windows gives them, so a click lands where the screenshot shows.
desktop_pid=""
start_in_desktop() {
    local folder=$1 program=$2
    (cd "$folder" && exec wine explorer /desktop=smoke,1280x1024 "$program" </dev/null >>"$out/wine.log" 2>&1) &
    desktop_pid=$!
    local id
    id=$(wait_window '^smoke - Wine desktop$' 60)
    xdotool windowfocus --sync "$id" 2>/dev/null || true
}

# Waits for the program started last to end, with its desktop.
wait_exit() {
    local seconds=${1:-60}
    for _ in $(seq $((seconds * 4))); do
        kill -0 "$desktop_pid" 2>/dev/null || { desktop_pid=""; return 0; }
        sleep 0.25
    done
    fail "the program did not end within $seconds s"
}

# wait_window TITLE-REGEX [SECONDS]: the id of the window whose title matches, once it is shown.
wait_window() {
    local title=$1 seconds=${2:-60} id
    for _ in $(seq $((seconds * 4))); do
        for id in $(xdotool search --name "$title" 2>/dev/null); do
            if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.25
    done
    fail "no window \"$title\" after $seconds s"
}

# wait_closed ID [SECONDS]
wait_closed() {
    local seconds=${2:-60}
    for _ in $(seq $((seconds * 4))); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.25
    done
    fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) is still open after $seconds s"
}

# activate WINDOW: a click on the middle of its bottom edge (the main window's status bar), so that
# wine gives it the keyboard.
activate() {
    local x y h
    read -r x y < <(window_origin "$1")
    h=$(xwininfo -id "$1" | awk '/Height:/ { print $NF }')
    xdotool mousemove $((x + 600)) $((y + h - 12)) click 1
    sleep 0.5
}

# Where a window is on the screen: "X Y".
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}

# keys KEY...: one key at a time, with time for the program to act on each.
keys() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
}

# enter TEXT: types into the focused field (ASCII: xdotool cannot type Chinese into wine reliably) and
# presses Enter, which moves along the entry windows' field chains.
enter() {
    [[ -n $1 ]] && xdotool type --delay 40 "$1"
    keys Return
}

# menu MENU ITEM: a main-window command through the keyboard: Alt, MENU-1 times Right, ITEM times Down.
menu() {
    local k=(alt) i
    for ((i = 1; i < $1; i++)); do k+=(Right); done
    for ((i = 0; i < $2; i++)); do k+=(Down); done
    keys "${k[@]}" Return
    sleep 1
}

# answer TITLE-REGEX KEY [SECONDS]: waits for a message box, answers it and waits for it to close.
answer() {
    local id
    id=$(wait_window "$1" "${3:-60}")
    sleep 0.3
    keys "$2"
    wait_closed "$id"
}

# A screenshot for whoever reads a failure, when ImageMagick is there.
shot() {
    if command -v import >/dev/null; then import -window root "$out/$1.png"; fi
}

# sql DATABASE STATEMENT: the result rows, read with Debian's sqlcipher.
sql() {
    sqlcipher -batch -noheader -separator '|' "$1" "PRAGMA key='$key';" "$2"
}

expect_eq() {
    [[ $2 == "$3" ]] || fail "$1: expected \"$3\", got \"$2\""
    echo "   ok: $1"
}

# --- 1. a day in a fresh shop ---------------------------------------------------------------------------

shop=$out/shop
cp -r "$dist" "$shop"
db=$shop/database/database.mdb
today=$(date +%F)

echo "== servicedesk.exe on a fresh folder"
start_in_desktop "$shop" servicedesk.exe
wait_window '^进入系统$' 120 >/dev/null
sleep 1
keys Return Return # operator 0001, whose password is empty
main=$(wait_window '管理系统V4' 60)
sleep 1
activate "$main"
shot 1-logged-in

# A customer, through 新增客户 of the sales window (six fields back from the first).
menu 3 1
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
customer=$(wait_window '^新增客户档案$')
sleep 0.5
enter "Smoke Computers"
enter Li
enter 0376-1234567
enter 13900001111
enter ""
enter ""
enter ""
keys Tab Tab Tab Return
answer '^提示$' Return
keys Escape
wait_closed "$customer"

# The sale: the customer by number, then the fields along their Enter chain to 保存.
keys Tab Tab Tab Tab Tab Tab
enter 1
sleep 0.5
enter T14
enter SN-SMOKE-1
enter 4999.50
enter ""
enter Wang
enter "smoke sale"
enter INV-1
enter 500
shot 2-sale
keys Return
answer '^提示$' Return

# The repair: the serial comes from the sale; the first repair item ticked in the list.
menu 3 3
enter 1
sleep 0.5
enter ""
enter ""
enter 120
enter ""
xdotool type --delay 40 "smoke repair"
keys Tab space Tab Tab Tab Tab Tab
enter INV-2
enter 20
shot 3-repair
keys Return
answer '^提示$' Return

# The day's overview: 查询 is three Tabs on (the date has three parts).
menu 4 3
keys Tab Tab Tab space
sleep 2
shot 4-day

# The sales grid exported: a double-click on its row (the overview lies at the work area's corner),
# then in the save dialog the last file type (Excel 2007) and a name. The offsets from a window's
# corner were read off this run's screenshots (1280×1024, the fonts wine passes on from the host).
read -r main_x main_y < <(window_origin "$main")
xdotool mousemove $((main_x + 159)) $((main_y + 267)) click --repeat 2 --delay 100 1
save=$(wait_window '^另存为$')
sleep 0.5
read -r save_x save_y < <(window_origin "$save")
xdotool mousemove $((save_x + 309)) $((save_y + 405)) click 1
sleep 0.5
keys End Return alt+n ctrl+a
xdotool type --delay 40 day-sales
shot 5-export
keys Return
wait_closed "$save"
answer '^提示！?$' Return

# The day's repairs printed: the overview's 打印 opens the menu; its second entry the preview, whose
# 打印 has the focus; wine's print dialog prints to the default printer.
xdotool mousemove $((main_x + 267)) $((main_y + 177)) click 1
sleep 0.5
keys Down Down Return
preview=$(wait_window '^打印预览$' 60)
sleep 2
shot 6-preview
keys space
print=$(wait_window '^(Print|打印)$' 60)
sleep 0.5
keys Return
wait_closed "$print"
for _ in $(seq 120); do
    pdfinfo "$pdf" >/dev/null 2>&1 && break
    sleep 0.25
done
pdfinfo "$pdf" >/dev/null 2>&1 || fail "nothing printed: no PDF $pdf"
# The preview is a dialog: Escape closes it.
keys Escape
wait_closed "$preview"
activate "$main"

# Closing: the question, the automatic backup, and no second, manual one.
menu 1 9
answer '^系统提示$' Return
answer '^提示$' Escape 120
wait_exit 60

# dbcompact.exe: 开始压缩 has the focus; on success the tool says so and closes.
echo "== dbcompact.exe"
before=$(stat -c %i "$db")
start_in_desktop "$shop" dbcompact.exe
wait_window '^ACCESS数据库压缩工具$' 60 >/dev/null
sleep 0.5
keys space
box=$(wait_window '^(提示|错误)$' 120)
[[ $(xdotool getwindowname "$box") == 提示 ]] || fail "dbcompact.exe failed (its message box is 错误)"
sleep 0.3
keys Return
wait_exit 60

echo "== what they wrote"
expect_eq "the customer" "$(sql "$db" 'select "客户编号", "客户名称", "电话", "手机" from "客户信息"')" \
    "1|Smoke Computers|0376-1234567|13900001111"
# Money in ten-thousandths of a yuan.
expect_eq "the sale" "$(sql "$db" 'select id, "日期", "客户编号", "订购型号", "主机序列号", "价格", "利润", "发票号码", "客服人员", "经手人", "备注" from dinggou')" \
    "1|$today|1|T14|SN-SMOKE-1|49995000|5000000|INV-1|Wang|0001|smoke sale"
expect_eq "the repair" "$(sql "$db" 'select id, "日期", "客户编号", trim("维修项目"), "主机序列号", "维修费", "利润", "发票号码", "经手人", "备注" from "维修记录"')" \
    "1|$today|1|主机|SN-SMOKE-1|1200000|200000|INV-2|0001|smoke repair"
expect_eq "the account entries" "$(sql "$db" 'select id || ":" || "应付金额" || ":" || "付款情况" from "帐款明细" order by id')" \
    "$(printf '%s\n' "维修1:1200000:已付款" "订购1:49995000:已付款" | sort)"
expect_eq "the payments" "$(sql "$db" 'select group_concat("金额") from (select "金额" from "收款记录" order by "金额")')" \
    "1200000,49995000"
[[ $(stat -c %i "$db") != "$before" ]] || fail "dbcompact.exe did not replace the database file"
expect_eq "the compacted file's integrity" "$(sql "$db" 'PRAGMA integrity_check')" "ok"

backup=$shop/backup/$today.bak
[[ -f $backup ]] || fail "no automatic backup $backup"
expect_eq "the automatic backup holds the day" "$(sql "$backup" 'select (select count(*) from dinggou) || "," || (select count(*) from "维修记录")')" "1,1"

xlsx=$shop/day-sales.xlsx
[[ -f $xlsx ]] || fail "no export $xlsx"
sheet=$(unzip -p "$xlsx" xl/worksheets/sheet1.xml) || fail "$xlsx is not an XLSX file"
for text in 订购型号 主机序列号 "Smoke Computers" T14 SN-SMOKE-1 合计金额; do
    grep -qF ">$text<" <<<"$sheet" || fail "the export has no cell \"$text\""
done
grep -qE '<v>4999\.5</v>' <<<"$sheet" || fail "the export has no price 4999.5"
echo "   ok: the XLSX export"

printed=$(pdftotext -layout "$pdf" -) || fail "$pdf does not read back"
for text in 一日维修情况汇总 维修费合计 "Smoke Com" 0376-1234567 120.00 "$today"; do
    grep -qF "$text" <<<"$printed" || fail "the printed page has no \"$text\""
done
echo "   ok: the printed PDF"

# --- 2. the shop's old Jet file ------------------------------------------------------------------------

echo "== servicedesk.exe on the shop's old database"
old=$out/old-shop
cp -r "$dist" "$old"
cp "$fixture" "$old/database/database.mdb"
chmod u+w "$old/database/database.mdb"
# The old program's settings, in GBK as it wrote them: the shop's name comes back in the caption.
printf '[程序参数]\r\n店铺名称=老王电脑\r\n' | iconv -f UTF-8 -t GBK >"$old/myini.ini"
start_in_desktop "$old" servicedesk.exe
answer '^提示$' Return 180 # the conversion's notice
wait_window '^进入系统$' 60 >/dev/null
sleep 1
keys Return Return
old_main=$(wait_window '^老王电脑销售、维修及客户管理系统V4' 60)
sleep 1
activate "$old_main"
shot 7-old-shop
menu 1 9
answer '^系统提示$' Return
answer '^提示$' Escape 120
wait_exit 60

converted=$old/database/database.mdb
cmp -s "$fixture" "$converted.jet" || fail "the old file was not kept as it was beside the converted one ($converted.jet)"
echo "   ok: the old file kept as database.mdb.jet"
expect_eq "the converted operators" "$(sql "$converted" 'select group_concat("姓名") from (select "姓名" from "操作员" order by "操作员")')" \
    "系统管理员,王丽,李强"
expect_eq "the converted customers" "$(sql "$converted" 'select count(*) || "," || (select "客户名称" from "客户信息" where "客户编号" = 3) from "客户信息"')" \
    "30,王建军"
expect_eq "the converted repair items" "$(sql "$converted" 'select group_concat("维修项目") from "维修项目"')" \
    "主机,键盘,显示器,鼠标,系统,其他"
expect_eq "the converted records" "$(sql "$converted" 'select (select count(*) from dinggou) || "," || (select count(*) from "维修记录") || "," || (select count(*) from "帐款明细") || "," || (select count(*) from "收款记录")')" \
    "30,20,50,30"
# --- 3. installed under Program Files --------------------------------------------------------------------

echo "== the installer"
# A Windows folder as a Linux path.
folder() {
    winepath -u "$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null
}
setup=$(ls "$(dirname "$dist")"/servicedesk-*-setup.exe 2>/dev/null | head -1)
[[ -f $setup ]] || fail "no installer beside $dist"
installed=$(folder ProgramW6432)/servicedesk
appdata=$(folder APPDATA)/servicedesk
# The day's shop from the first play as the data of an earlier installation; nothing left of an earlier run.
rm -rf "$appdata" "$installed"
mkdir -p "$appdata"
cp -r "$shop/database" "$shop/backup" "$appdata/"
wine "$setup" /S </dev/null >>"$out/wine.log" 2>&1 || fail "the installer failed"
[[ -f $installed/servicedesk.exe ]] || fail "the installer put no servicedesk.exe in $installed"
start_in_desktop "$installed" servicedesk.exe
wait_window '^进入系统$' 120 >/dev/null
sleep 1
keys Return Return
installed_main=$(wait_window '管理系统V4' 60)
sleep 1
activate "$installed_main"
menu 1 9
answer '^系统提示$' Return
answer '^提示$' Escape 120
wait_exit 60
[[ -f $installed/backup/$today.bak ]] || fail "the installed program made no automatic backup"

# The shop's files: every file but the program's own (image/ holds the shop's background picture).
shop_files() {
    (cd "$appdata" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    (cd "$installed" && find database backup image -type f -print0 | sort -z | xargs -0 sha256sum)
}
kept=$(shop_files)
wine "$installed/uninstall.exe" /S </dev/null >>"$out/wine.log" 2>&1 || fail "the uninstaller failed"
# It copies itself away and returns at once.
for _ in $(seq 120); do
    [[ -e $installed/servicedesk.exe || -e $installed/uninstall.exe ]] || break
    sleep 0.5
done
left=$(cd "$installed" && find . -type f ! -path './database/*' ! -path './backup/*' ! -path './image/*' | head -5)
[[ -z $left ]] || fail "the uninstaller left program files: $left"
expect_eq "the shop's data after the uninstaller" "$(shop_files)" "$kept"

echo "smoke-windows: passed ($SECONDS s); the screens are in $out"
