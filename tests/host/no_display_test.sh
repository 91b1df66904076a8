#!/usr/bin/env bash
# The real zelks binary with no display to open its window on: one sentence
# on standard error, nothing on standard output, status 1 within a few
# seconds, and nothing of it left running. Once with SDL choosing the video
# driver (it falls back to one that shows nothing), once with each such
# driver asked for by name, and once with only the X11 or only the Wayland
# driver allowed, where SDL finds none that starts.
set -u
zelks=$1
source_dir=$2
LIMIT_TENTHS=100

fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-no-display-XXXXXX") || fail "no working folder"
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -9 -- "-$game_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$source_dir/assets" "$work/"
cd "$work" || fail "no working folder"

want="ZELKS needs a graphical desktop; no display was found."
for driver in "" offscreen dummy x11 wayland; do
    what="with the driver SDL chooses"
    [ -z "$driver" ] || what="with SDL_VIDEODRIVER=$driver"
    # a session of its own, to find anything it leaves behind; the runtime
    # folder keeps Wayland's client library from adding a complaint of its own
    setsid env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" ${driver:+SDL_VIDEODRIVER=$driver} \
        "$zelks" >"$work/out" 2>"$work/err" &
    game_pid=$!
    for ((i = 0; i < LIMIT_TENTHS; i++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "$what: still running after $((LIMIT_TENTHS / 10)) s"
    wait "$game_pid"
    status=$?
    left=$(pgrep -s "$game_pid")
    session=$game_pid
    game_pid=
    [ -z "$left" ] || { kill -9 -- "-$session"; fail "$what: left running: $left"; }
    [ "$status" = 1 ] || fail "$what: status $status, expected 1"
    [ "$(cat "$work/err")" = "$want" ] || fail "$what: standard error: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: standard output: $(cat "$work/out")"
done
echo PASS
