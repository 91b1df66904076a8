#!/usr/bin/env bash
# The Debian package `cpack -G DEB` builds: its control fields, runtime
# libraries as its only dependencies, the same tree as an install under
# /usr, no errors and no missing hardening from lintian, and the same bytes
# when it is built again.
#
# Both builds pack the same binary: what they show is that packing adds
# nothing of its own run (the clock, the staging, the order of files) and
# takes every date from the sources, not from when the files were made.
# Arguments: the build and source folders, and ON when the build is
# hardened (built with Debian's flags; a sanitized build is not).
set -u
build_dir=$1
source_dir=$2
hardened=$3
source "$(dirname "$0")/install_checks.sh"
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
# SOURCE_DATE_EPOCH unset: the package takes its date itself
package() {
    (cd "$build_dir" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$1" >"$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log"; fail "cpack"; }
}
package "$work/out"
version=$("$build_dir/zelks" --version)
version=${version#zelks }
architecture=$(dpkg --print-architecture)
deb=$work/out/zelks_${version}_$architecture.deb
[ -f "$deb" ] || fail "no $(basename "$deb"), only: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zelks ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"

# every dependency is a library package, and the ones the game needs are there
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort)
for package in $depends; do
    section=$(dpkg-query -W -f='${Section}' "$package" 2>/dev/null ||
              apt-cache show --no-all-versions "$package" 2>/dev/null | sed -n 's/^Section: //p')
    [ "$section" = libs ] || fail "the dependency $package is not a runtime library (section '$section')"
done
for package in libc6 libsdl2-2.0-0 libgl1; do
    grep -qx "$package" <<<"$depends" || fail "no dependency on $package: $(field Depends)"
done

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
check_installed_tree "$work/root" /usr "$source_dir" || exit 1
[ -z "$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside /usr"

# lintian frowns on being run as root, which is all it says on standard
# error; it leaves a file of its own in the temporary folder, so it gets ours.
# Its hardening tags are only informational, so they are looked for.
TMPDIR=$work lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>/dev/null ||
    { cat "$work/lintian.log"; fail "lintian"; }
[ "$hardened" = ON ] && grep -q hardening-no- "$work/lintian.log" && fail "not hardened: $(grep hardening-no- "$work/lintian.log")"

# Every date is the commit's: the archive's members and every file in them.
commit_date=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) &&
    { python3 - "$deb" "$commit_date" <<'PY' || fail "dates other than the commit's"; }
import io, sys, tarfile
deb, want = open(sys.argv[1], 'rb').read(), int(sys.argv[2])
assert deb.startswith(b'!<arch>\n')
at, wrong = 8, []
while at < len(deb):
    header = deb[at:at + 60]
    name, mtime, size = header[:16].decode().strip(), int(header[16:28]), int(header[48:58])
    body = deb[at + 60:at + 60 + size]
    at += 60 + size + size % 2
    if mtime != want:
        wrong.append(f'{name} {mtime}')
    if name.endswith('.tar.gz'):
        for member in tarfile.open(fileobj=io.BytesIO(body)):
            if member.mtime != want:
                wrong.append(f'{name}:{member.name} {member.mtime}')
if wrong:
    print(f'not {want}:', *wrong[:10])
    sys.exit(1)
PY

# Built again a second later, it is the same to the byte.
after=$(date +%s)
clock_moved() { [ "$(date +%s)" -gt "$after" ]; }
for _ in $(seq 30); do clock_moved && break; sleep 0.1; done
clock_moved || fail "the clock stands still"
package "$work/again"
cmp "$deb" "$work/again/$(basename "$deb")" || fail "a second build of the package differs"
echo PASS
