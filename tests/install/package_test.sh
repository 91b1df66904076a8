#!/usr/bin/env bash
# The Debian package `cpack -G DEB` builds: its control fields, runtime
# libraries as its only dependencies, the same tree as an install under
# /usr, and no errors and no missing hardening from lintian.
# Arguments: the build and source folders.
set -u
build_dir=$1
source_dir=$2
source "$(dirname "$0")/install_checks.sh"
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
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
grep -q hardening-no- "$work/lintian.log" && fail "not hardened: $(grep hardening-no- "$work/lintian.log")"
echo PASS
