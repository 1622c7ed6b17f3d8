#!/usr/bin/env bash
# scripts/layout.sh (the lay-out step of scripts/run.sh) twice over one program folder: the first
# run lays it out, the second updates the programs and leaves the shop's data as it was.
# Usage: test_layout.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/dist
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$source_dir/scripts/layout.sh" "$dir" "$build_dir" >/dev/null
for f in servicedesk dbcompact database/database.mdb image/001.jpg; do
    [[ -f $dir/$f ]] || fail "first run left no $f"
done
[[ -d $dir/backup ]] || fail "first run left no backup/"
[[ -x $dir/servicedesk ]] || fail "servicedesk is not executable"
cp "$dir/servicedesk" "$work/servicedesk.installed"

# The shop at work: a changed database, a backup, settings, its own picture; meanwhile the
# program files went stale.
printf 'a sale entered since' >>"$dir/database/database.mdb"
printf 'backup' >"$dir/backup/2024-05-01.bak"
printf '[程序参数]\r\n店铺名称=新星电脑\r\n' >"$dir/myini.ini"
printf 'own picture' >"$dir/image/001.jpg"
chmod 600 "$dir/database/database.mdb"
data() {
    (cd "$dir" && find database backup image myini.ini -exec stat -c '%n %s %a %Y' {} + | sort &&
        find database backup image myini.ini -type f -exec sha256sum {} + | sort)
}
data >"$work/before"
printf 'stale' >"$dir/servicedesk"
rm "$dir/dbcompact"

"$source_dir/scripts/layout.sh" "$dir" "$build_dir" >/dev/null
data >"$work/after"
diff "$work/before" "$work/after" || fail "the second run changed the shop's data"
cmp -s "$dir/servicedesk" "$work/servicedesk.installed" || fail "servicedesk was not brought up to date"
[[ -x $dir/servicedesk && -x $dir/dbcompact ]] || fail "the programs are missing after the second run"
[[ -z $(find "$dir" -name '.*.new') ]] || fail "temporary files left behind"
echo "PASS"
