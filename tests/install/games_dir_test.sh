#!/usr/bin/env bash
# ZELKS_GAMES_DIR=bin, with and without its type on the command line, puts
# the command in PREFIX/bin and nowhere else, the menu entry runs it there,
# and the uninstall script takes it away again. Each spelling configures a
# build folder of its own from the folder above it, where a path relative to
# the current folder would land; the built game is borrowed from the suite's
# build, since where it goes does not change what it is.
# Arguments: the build and source folders.
set -u
build_dir=$1
source_dir=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-games-dir-XXXXXX")
trap 'rm -rf "$work"' EXIT

n=0
for spelling in -DZELKS_GAMES_DIR=bin -DZELKS_GAMES_DIR:PATH=bin; do
    n=$((n + 1))
    build=$work/build-$n
    prefix=$work/prefix-$n
    (cd "$work" && cmake -S "$source_dir" -B "$build" "$spelling" -DBUILD_TESTING=OFF >"$work/log" 2>&1 &&
        cmake --build "$build" --target compressed_docs >>"$work/log" 2>&1 &&
        cp "$build_dir/zelks" "$build/zelks" &&
        cmake --install "$build" --prefix "$prefix" >>"$work/log" 2>&1) || { cat "$work/log"; fail "$spelling: the install"; }
    [ -x "$prefix/bin/zelks" ] || fail "$spelling: no $prefix/bin/zelks"
    [ -e "$prefix/games" ] && fail "$spelling: a games/ folder as well"
    [ -e "$work/bin" ] && fail "$spelling: the command went to $work/bin"
    grep -qx "Exec=$prefix/bin/zelks" "$prefix/share/applications/org.zelks.zelks.desktop" ||
        fail "$spelling: the menu entry runs $(grep ^Exec= "$prefix/share/applications/org.zelks.zelks.desktop")"
    sh "$prefix/share/games/zelks/uninstall.sh" || fail "$spelling: the uninstall script failed"
    [ -e "$prefix/bin/zelks" ] && fail "$spelling: the uninstall script left bin/zelks"
done
echo PASS
