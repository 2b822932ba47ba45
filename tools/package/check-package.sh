#!/usr/bin/env bash
# Checks the Debian package without installing it into this machine: unpacks it into a
# temporary root, looks at its layout, runs veredo-cli --version and a check of the sample bids
# from there with a read-only program folder (the user's state in a temporary XDG home, the
# program folder left as it was), runs lintian on the package, desktop-file-validate on the
# menu entry, and matches bid file names in either case against the package's MIME globs.
#   tools/package/check-package.sh veredo_<version>_amd64.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }
ok() { echo "check-package: $*"; }

root=$tmp/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)

# The layout.
for f in opt/veredo/veredo opt/veredo/veredo-cli \
         opt/veredo/data/access01.dat opt/veredo/data/access02.dat opt/veredo/data/excel01.dat \
         opt/veredo/data/说明.dat opt/veredo/data/更新记录.dat opt/veredo/data/设置.ini \
         opt/veredo/data/per-user-state \
         usr/share/applications/veredo.desktop usr/share/mime/packages/veredo.xml \
         usr/share/icons/hicolor/scalable/apps/veredo.svg \
         usr/share/icons/hicolor/48x48/apps/veredo.png \
         usr/share/doc/veredo/copyright usr/share/doc/veredo/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package has no $f"
done
for program in veredo veredo-cli; do
  [ "$(readlink "$root/usr/bin/$program")" = "/opt/veredo/$program" ] ||
    fail "usr/bin/$program does not lead to /opt/veredo/$program"
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in fonts-noto-cjk libqt6widgets6 libsqlite3-0 libgsf-1-114; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
ok "layout and dependencies"

# The programs from the unpacked root, with a read-only program folder. The check run writes
# only into the temporary XDG home; the program folder stays as it was (compared file by file:
# as root a read-only folder would still be writable).
chmod -R a-w "$root/opt/veredo"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data
mkdir -p "$HOME"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | LC_ALL=C sort)
cli=$root/opt/veredo/veredo-cli
[ "$("$cli" --version)" = "veredo-cli $version" ] || fail "veredo-cli --version: $("$cli" --version)"
"$cli" check --json samples/ >"$tmp/check.json" 2>"$tmp/check.err" ||
  { cat "$tmp/check.err" >&2; fail "veredo-cli check samples/ failed"; }
/usr/bin/python3 - "$tmp/check.json" "$XDG_DATA_HOME/veredo/生成的数据库" <<'PY'
import json, os, sys
summary = json.load(open(sys.argv[1], encoding="utf-8"))
folder = sys.argv[2]
assert summary["outcome"] == "finished", summary
assert len(summary["files"]) == 3, summary["files"]
assert all(f["outcome"] == "imported" for f in summary["files"]), summary["files"]
assert os.path.dirname(summary["database"]) == folder, summary["database"]
assert os.path.isfile(summary["database"]), summary["database"]
PY
cmp -s "$root/opt/veredo/data/设置.ini" "$XDG_CONFIG_HOME/veredo/设置.ini" ||
  fail "the shipped settings were not copied to $XDG_CONFIG_HOME/veredo/设置.ini"
[ -d "$XDG_DATA_HOME/veredo/生成的分析表" ] || fail "no $XDG_DATA_HOME/veredo/生成的分析表"
after=$(cd "$root" && find . -printf '%p %s %T@\n' | LC_ALL=C sort)
[ "$before" = "$after" ] || fail "the run changed the program folder: $(diff <(echo "$before") <(echo "$after"))"
ok "veredo-cli $version checked the samples into $XDG_DATA_HOME/veredo"

# lintian: no error (warnings and information are printed).
lintian --fail-on error "$deb" || fail "lintian reports an error"
ok "lintian"

desktop-file-validate "$root/usr/share/applications/veredo.desktop" || fail "desktop-file-validate"
ok "desktop entry"

# The MIME database built from the package's types, and bid file names matched against its
# globs as shared-mime-info does: a glob without the "cs" flag matches in either case.
mkdir -p "$tmp/mime/packages"
cp "$root/usr/share/mime/packages/veredo.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" >"$tmp/mime.log" 2>&1 ||
  { cat "$tmp/mime.log" >&2; fail "update-mime-database refused the MIME types"; }
/usr/bin/python3 - "$tmp/mime/globs2" <<'PY'
import fnmatch, sys
globs = []
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("#"):
        continue
    fields = line.rstrip("\n").split(":")
    globs.append((fields[1], fields[2], "cs" in fields[3:]))
def match(name):
    for mime, pattern, case_sensitive in globs:
        if fnmatch.fnmatchcase(name if case_sensitive else name.lower(),
                               pattern if case_sensitive else pattern.lower()):
            return mime
expected = {"投标1.bsj": "application/x-veredo-bid", "投标1.BSJ": "application/x-veredo-bid",
            "a.Bsj": "application/x-veredo-bid", "量单.bsl": "application/x-veredo-bill",
            "量单.BSL": "application/x-veredo-bill", "b.bSl": "application/x-veredo-bill",
            "c.bsx": None}
for name, mime in expected.items():
    assert match(name) == mime, (name, match(name), mime)
PY
grep -q '^MimeType=application/x-veredo-bid;application/x-veredo-bill;$' \
  "$root/usr/share/applications/veredo.desktop" || fail "the menu entry does not handle both types"
ok "MIME types of .bsj and .bsl in either case"
