# Shared by the tests that drive the real zelks binary on a display. Source it
# as `source window_harness.sh "$0" "$@" [TOOL...]` from a script called with
# the game's executable and the source folder; without the named tools (or
# the harness's own) the test is skipped.
#
# It gives the script a virtual display of its own (so no other test's window
# takes the input), a working folder with the assets and starting maps, and a
# light window manager (X ignores full screen without one), unless
# NO_WINDOW_MANAGER is set.
#
# Nothing here sleeps for a set time. Every wait polls its condition ten
# times a second and fails the test, saying what it waited for, once
# WAIT_LIMIT seconds (60 unless set) have passed, or at once when the game,
# the display or the window manager ends meanwhile: a busy machine makes a
# test slower, never wrong.
#
#   fail MESSAGE                  ends the test
#   start_game [NAME=VALUE..]     starts the game in the background ($game_pid)
#   wait_until WHAT COMMAND..     polls COMMAND until it succeeds; what COMMAND leaves
#                                 in $seen goes into the message at the timeout
#   window_of PID                 prints the game window of a process
#   wait_for_window               waits for the game's window to be mapped ($window)
#   wait_for_focus                activates $window and waits until it has the focus
#   geometry                      prints $window's "WxH X,Y": the drawable area's size and
#                                 where the window stands, its frame included
#   wait_for_geometry "WxH X,Y"   waits for $window to take that geometry
#   screenshot                    captures the screen into $shot (a PPM file)
#   wait_for_change [WxH+X+Y]     waits for a screenshot that differs from the last one
#                                 taken, within the rectangle (in pixels) when given
#   wait_for_screen WHAT COMMAND..  takes screenshots until COMMAND, which finds the
#                                 latest in $shot, succeeds
#   something_drawn, shows COLOUR X Y SIZE -ge|-le PERCENT, around X Y R
#                                 conditions on $shot and a region for wait_for_change
#   wait_for_error_box            waits for the "Error" message box of a failed start ($box)
#   wait_for_exit STATUS          waits for the game to end and checks its exit status
# ZELKS_SCREEN sets the display's size and depth (1920x1080x24 unless set).
# KEEP=1 leaves the working folder (named after the test script), with the
# last screenshots and whatever the test saved there.

harness_script=$1
zelks=$2
source_dir=$3
shift 3

WAIT_LIMIT=${WAIT_LIMIT:-60}

fail() { echo "FAIL: $*"; exit 1; }
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import convert "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-$(basename "$harness_script" .sh)-XXXXXX") || fail "no working folder"
# ImageMagick's own temporary files stay in the working folder too
export MAGICK_TEMPORARY_PATH=$work
xvfb_pid=
wm_pid=
game_pid=
harness_cleanup() {
    local pid
    for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap harness_cleanup EXIT
for folder in assets starting_maps; do
    [ -d "$source_dir/$folder" ] && cp -r "$source_dir/$folder" "$work/"
done
cd "$work" || fail "no working folder"

game_running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }

# A condition may leave what it saw in $seen, for the message at timeout.
seen=
wait_until() {
    local what=$1 deadline=$((SECONDS + WAIT_LIMIT))
    shift
    seen=
    until "$@"; do
        if [ -n "$game_pid" ] && ! game_running; then
            fail "the game ended while waiting for $what"
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "waited $WAIT_LIMIT s for $what${seen:+ ($seen)}"
        sleep 0.1
    done
}

# The server picks a free display itself and writes its number once it
# accepts connections, so tests running side by side never share one.
Xvfb -displayfd 3 -screen 0 "${ZELKS_SCREEN:-1920x1080x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
display_ready() {
    [ -s "$work/display" ] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the virtual display did not start"
    return 1
}
wait_until "the virtual display" display_ready
export DISPLAY=:$(head -n 1 "$work/display")

if [ -z "${NO_WINDOW_MANAGER:-}" ]; then
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wm_ready() {
        wmctrl -m >/dev/null 2>&1 && return 0
        seen=$(paste -sd ' ' "$work/openbox.log")
        kill -0 "$wm_pid" 2>/dev/null || fail "the window manager ended${seen:+: $seen}"
        return 1
    }
    wait_until "the window manager" wm_ready
fi

start_game() {
    env "$@" "$zelks" >/dev/null &
    game_pid=$!
}

# A game's window by its process: every game window has the same name.
window_of() { xdotool search --all --pid "$1" --name '^ZELKS$' 2>/dev/null | head -n 1; }
window=
window_mapped() {
    window=$(window_of "$game_pid")
    [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'
}
wait_for_window() { wait_until "the game's window" window_mapped; }

window_focused() {
    xdotool windowactivate "$window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}
wait_for_focus() { wait_until "the input focus on the game's window" window_focused; }

geometry() {
    local info x y w h left=0 top=0 extents
    info=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
    if [ -n "$extents" ]; then
        left=$(cut -d, -f1 <<<"$extents" | tr -d ' ')
        top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
    fi
    echo "${w}x${h} $((x - left)),$((y - top))"
}
has_geometry() {
    seen="it is $(geometry)"
    [ "$seen" = "it is $1" ]
}
wait_for_geometry() { wait_until "the window to be $1" has_geometry "$1"; }

# The two latest screenshots are kept: shot-1 and shot-2 in turn.
shot=
screenshot() {
    local next="$work/shot-1.ppm"
    [ "$shot" = "$next" ] && next="$work/shot-2.ppm"
    import -silent -window root -depth 8 "$next" 2>/dev/null || return 1
    shot=$next
}

# The region of a screenshot, into a file: a pipe that cmp leaves early
# kills convert, which then leaves its temporary files behind.
region_of() { convert "$1" -crop "$change_region" +repage "$2"; }
# True when the new screenshot differs from the one before it, within
# $change_region when set (whose last crop is kept in region-before.ppm).
screen_changed() {
    local before=$shot
    screenshot || return 1
    if [ -z "$change_region" ]; then
        ! cmp -s "$before" "$shot"
    else
        region_of "$shot" "$work/region-now.ppm" || return 1
        cmp -s "$work/region-before.ppm" "$work/region-now.ppm" || return 0
        mv "$work/region-now.ppm" "$work/region-before.ppm"
        return 1
    fi
}
wait_for_change() {
    change_region=${1:-}
    [ -n "$shot" ] || fail "wait_for_change needs a screenshot to compare with"
    [ -z "$change_region" ] || region_of "$shot" "$work/region-before.ppm" || fail "cannot crop $change_region"
    wait_until "the screen to change${1:+ in $1}" screen_changed
}

screen_shows() { screenshot && "$@"; }
wait_for_screen() {
    local what=$1
    shift
    wait_until "$what" screen_shows "$@"
}

# Conditions on the latest screenshot, for wait_for_screen and checks.
# Not all black: the first frame has been drawn.
something_drawn() { [ "$(convert "$shot" -format '%[fx:maxima]' info:)" != 0 ]; }
# COLOUR X Y SIZE -ge|-le PERCENT: the share of a SIZE x SIZE square around a
# pixel in Player 1's blue (clear over red and green), Player 2's red, an
# arrow's light grey or near black.
shows() {
    local figure
    figure=$(convert "$shot" -crop "$4x$4+$(($2 - $4 / 2))+$(($3 - $4 / 2))" +repage txt:- |
        awk -F'[(),]' -v want="$1" 'NR > 1 { n++
            if (want == "blue" && $5 > $3 + 50 && $5 > $4 + 40) k++
            if (want == "red" && $3 > $4 + 50 && $3 > $5 + 60) k++
            if (want == "grey" && $3 > 170 && $3 - $4 < 12 && $4 - $3 < 12 && $4 - $5 < 12 && $5 - $4 < 12) k++
            if (want == "dark" && $3 + $4 + $5 < 60) k++ }
            END { printf "%d\n", 100 * k / n }')
    seen="$figure % $1 at $2,$3"
    [ "$figure" "$5" "$6" ]
}
# X Y R: the square of side 2R around a point, for wait_for_change.
around() { echo "$(($3 * 2))x$(($3 * 2))+$(($1 - $3))+$(($2 - $3))"; }

box=
error_box_shown() {
    box=$(wmctrl -l | awk '$4 == "Error" {print $1; exit}')
    [ -n "$box" ]
}
wait_for_error_box() { wait_until "the message box" error_box_shown; }

process_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_for_exit() {
    local pid=$game_pid status
    game_pid=
    wait_until "the game to end" process_ended "$pid"
    wait "$pid"
    status=$?
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}
