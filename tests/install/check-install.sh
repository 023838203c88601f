#!/usr/bin/env bash
# Installs a build into a staging root as a distribution package would, checks what lands
# there with the desktop's own validators, then uninstalls and checks that nothing is left.
# Usage: check-install.sh BUILD. Exits 77 (skipped) when a validator is missing, after
# every check it could run.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failed=0
missing=()
fail() { echo "FAIL: $*"; failed=1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
(cd "$stage" && find . ! -type d | sort | sed 's|^\.||')

expected=(bin/pyrelux bin/pyrelux-render share/applications/pyrelux.desktop
          share/metainfo/io.github.pyrelux.pyrelux.metainfo.xml
          share/man/man1/pyrelux.1 share/man/man1/pyrelux-render.1
          share/doc/pyrelux/LICENSE share/doc/pyrelux/screenshot.png
          share/icons/hicolor/scalable/apps/pyrelux.svg)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/pyrelux.png")
done
for file in "${expected[@]}"; do
    [[ -s "$usr/$file" ]] || fail "not installed: /usr/$file"
done

# Each icon as large as its folder says: bytes 16 to 23 of a PNG hold width and height.
for icon in "$usr"/share/icons/hicolor/*x*/apps/pyrelux.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "${width}x${height}" == "$size" ]] || fail "$icon is ${width}x${height}"
done

# The newest release of the metadata is the version the program says it is.
version=$("$usr/bin/pyrelux" --version | head -1 | awk '{print $2}')
release=$(grep -o '<release version="[^"]*"' "$usr"/share/metainfo/*.xml | head -1 | cut -d'"' -f2)
[[ "$version" == "$release" ]] || fail "pyrelux says $version, the metadata's newest release is $release"

# Every option --help lists is in the manual page.
for program in pyrelux pyrelux-render; do
    page="$usr/share/man/man1/$program.1"
    for option in $("$usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "${option//-/\\-}" "$page" || fail "$program.1 does not describe $option"
    done
done

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$usr/share/applications/pyrelux.desktop" 2>&1) || fail "desktop-file-validate"
    [[ -z "$out" ]] || fail "desktop-file-validate: $out"
else missing+=(desktop-file-validate); fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$usr"/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
else missing+=(appstreamcli); fi
if command -v man >/dev/null && man --version >/dev/null 2>&1; then
    for page in "$usr"/share/man/man1/*.1; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
        [[ -z "$warnings" ]] || fail "man -l $page: $warnings"
    done
else missing+=(man); fi

DESTDIR=$stage bash "$root/scripts/uninstall" "$build" /usr >/dev/null
left=$(cd "$stage" && find . -mindepth 1)
[[ -z "$left" ]] || fail "left behind by uninstall: $left"

[[ $failed -eq 0 ]] || exit 1
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "skipped: ${missing[*]} not installed (scripts/setup test installs them)"
    exit 77
fi
echo "install: ${#expected[@]} files checked, uninstall left nothing"
