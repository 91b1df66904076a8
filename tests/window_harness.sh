# Shared by the tests that drive the real zelks binary on a display. Source it
# as `source window_harness.sh "$0" "$@"` from a script called with the game's
# executable and the source folder; it needs the tools named after them.
#
# It gives the script a virtual display of its own (so no other test's window
# takes the input), a working folder with the assets and starting maps, a
# light window manager (X ignores full screen without one), and:
#   fail MESSAGE        ends the test
#   start_game [ENV..]  starts the game in the background ($game_pid)
#   window_of_game      prints the game window's id, waiting up to 10 s
#   expect_exit STATUS  waits up to 5 s for the game to end with STATUS
#   error_box           prints the id of the "Error" message box, waiting up to 10 s
# KEEP=1 leaves the working folder, with whatever the test saved there.

harness_script=$1
zelks=$2
source_dir=$3
shift 3

if [ -z "${ZELKS_OWN_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    ZELKS_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$harness_script" "$zelks" "$source_dir"
fi

fail() { echo "FAIL: $*"; exit 1; }
for tool in xdotool wmctrl openbox xwininfo "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no display"; exit 77; }

work=$(mktemp -d /tmp/zelks-window-XXXXXX)
wm_pid=
game_pid=
harness_cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap harness_cleanup EXIT
for folder in assets starting_maps; do
    [ -d "$source_dir/$folder" ] && cp -r "$source_dir/$folder" "$work/"
done
cd "$work" || fail "no working folder"

if ! wmctrl -m >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
fi

start_game() {
    env "$@" "$zelks" >/dev/null &
    game_pid=$!
}

window_of_game() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --pid "$game_pid" --name '^ZELKS$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

expect_exit() {
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

error_box() {
    local box
    for _ in $(seq 100); do
        box=$(wmctrl -l | awk '$4 == "Error" {print $1; exit}')
        [ -n "$box" ] && { echo "$box"; return 0; }
        sleep 0.1
    done
    return 1
}
