#!/usr/bin/env bash
# The tree `cmake --install` puts under a prefix, and the same install staged
# under DESTDIR for another prefix, as packagers do: every file in its place,
# the menu entry, metainfo and man page passing their validators.
# Arguments: the prefix the suite installed into, the build and source folders.
set -u
prefix=$1
build_dir=$2
source_dir=$3
source "$(dirname "$0")/install_checks.sh"
for tool in desktop-file-validate man identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

check_installed_tree "" "$prefix" "$source_dir" || exit 1

stage=$(mktemp -d "${TMPDIR:-/tmp}/zelks-stage-XXXXXX")
trap 'rm -rf "$stage" "$stage.log"' EXIT
DESTDIR=$stage cmake --install "$build_dir" --component Unspecified --prefix /usr >"$stage.log" 2>&1 ||
    { cat "$stage.log"; echo "FAIL: the staged install"; exit 1; }
check_installed_tree "$stage" /usr "$source_dir" || exit 1
echo PASS
