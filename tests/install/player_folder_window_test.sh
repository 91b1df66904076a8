#!/usr/bin/env bash
# The installed game on a display, started as from the desktop's menu: it
# opens its window with the installed assets, makes the player's folder and
# writes there only; a second start keeps the player's maps and settings;
# XDG_DATA_HOME moves the folder; a folder it cannot have is told in a box.
# Arguments: the installed zelks and the source folder.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" import convert xprop

data=$(cd "$(dirname "$zelks")/../share/zelks" && pwd) || fail "no installed data beside $zelks"
home=$work/home
player=$home/.local/share/zelks
mkdir -p "$home" "$work/elsewhere"

# Everything under the work folder but the player's folder and the two
# folders made to hold it: all the game may write to.
outside_the_player() {
    find "$work" -path "$player" -prune -o -path "$work/xdg/zelks" -prune -o -print |
        grep -vx -e "$home/.local" -e "$home/.local/share" | sort
}

# Starts the installed game from an empty folder, output kept in $work/out.
start_installed() {
    (cd "$work/elsewhere" && exec env "$@" "$zelks" >"$work/out" 2>&1) &
    game_pid=$!
}

# Waits up to 10 s for a file to appear.
wait_for_file() {
    for _ in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    fail "no $1"
}

# The drawable size of a window as "WxH", waited for up to 5 s to become $2.
expect_size() {
    local got
    for _ in $(seq 50); do
        got=$(xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "the window is $got, expected $2"
}

quit_from_menu() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool key Escape
    expect_exit 0
}

# 1. The first start: the menu drawn from the installed assets, the player's
# folder made, seeded and written, nothing written anywhere else.
before=$(outside_the_player)
start_installed -u XDG_DATA_HOME HOME="$home"
id=$(window_of_game) || fail "no window"
wait_for_file "$player/settings.txt"
expect_size "$id" "$(xdpyinfo | awk '/dimensions:/ {print $2}')"
# the title banner, drawn with the installed shaders, spans the screen a
# tenth of its height from the top in player 0's blue; waited for up to 10 s
banner=
for _ in $(seq 20); do
    import -window root "$work/first.png"
    banner=$(convert "$work/first.png" -crop "1x1+8+$(($(xdpyinfo | awk '/dimensions:/ {print $2}' | cut -dx -f2) / 10))" \
        -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [[ $banner =~ ^#[89A-F].[6-9A-F].[C-F]. ]] && break
    sleep 0.5
done
[[ $banner =~ ^#[89A-F].[6-9A-F].[C-F]. ]] || fail "no title banner, the pixel is $banner"
quit_from_menu "$id"
grep -q "Couldn't" "$work/out" && fail "the game missed its assets: $(cat "$work/out")"
[ "$(readlink "$player/assets")" = "$data/assets" ] || fail "assets links to $(readlink "$player/assets")"
[ "$(readlink "$player/starting_maps")" = "$data/starting_maps" ] || fail "starting_maps is not linked"
diff -r "$data/starting_maps" "$player/maps" >/dev/null || fail "maps/ is not seeded with the starting maps"
rm -f "$work/out" "$work/first.png"
[ "$(outside_the_player)" = "$before" ] || fail "the game wrote outside the player's folder:
$(diff <(echo "$before") <(outside_the_player))"

# 2. A second start keeps what the player changed: a windowed game, a map
# of their own, and a starting map they deleted, which stays deleted.
printf 'fullscreen: 0\nlabel zelks: 1\ntext size: 2\npreviews: 0\n' >"$player/settings.txt"
cp "$player/maps/Duel" "$player/maps/Mine"
rm "$player/maps/Duel"
start_installed -u XDG_DATA_HOME HOME="$home"
id=$(window_of_game) || fail "no window the second time"
expect_size "$id" 1280x720
quit_from_menu "$id"
[ "$(cat "$player/settings.txt")" = "$(printf 'fullscreen: 0\nlabel zelks: 1\ntext size: 2\npreviews: 0')" ] ||
    fail "the settings changed: $(cat "$player/settings.txt")"
[ -e "$player/maps/Duel" ] && fail "a deleted starting map came back"
cmp -s "$player/maps/Mine" "$data/starting_maps/Duel" || fail "the player's own map changed"

# 3. XDG_DATA_HOME, when set, holds the player's folder instead.
mkdir "$work/xdg"
start_installed XDG_DATA_HOME="$work/xdg" HOME="$home"
id=$(window_of_game) || fail "no window with XDG_DATA_HOME"
wait_for_file "$work/xdg/zelks/settings.txt"
quit_from_menu "$id"
[ -e "$work/xdg/zelks/maps/Duel" ] || fail "the folder in XDG_DATA_HOME is not seeded"

# 4. A folder that can't be had is told in a message box, and the game ends
# with status 1 once the player has read it.
start_installed XDG_DATA_HOME="$work/missing" HOME="$home"
box=$(error_box) || fail "no message box"
wmctrl -i -c "$box"
expect_exit 1
[ "$(cat "$work/out")" = "XDG_DATA_HOME is $work/missing, which is not a folder." ] || fail "said: $(cat "$work/out")"
[ -e "$work/missing" ] && fail "the missing folder was made"
echo PASS
