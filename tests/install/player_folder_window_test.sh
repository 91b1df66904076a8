#!/usr/bin/env bash
# The installed game on a display, started as from the desktop's menu: it
# opens its window with the installed assets, makes the player's folder and
# writes there only; a second start keeps the player's maps and settings;
# XDG_DATA_HOME moves the folder; a folder it cannot have is told in a box.
# Arguments: the installed zelks and the source folder.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" xdpyinfo

data=$(cd "$(dirname "$zelks")/../share/games/zelks" && pwd) || fail "no installed data beside $zelks"
home=$work/home
player=$home/.local/share/zelks
mkdir -p "$home" "$work/elsewhere"
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')

# Where the game starts, its HOME and its installed tree: all it may write
# to is the player's folder and the two folders made to hold it.
outside_the_player() {
    find "$work/elsewhere" "$home" "$(dirname "$zelks")" "$data" -path "$player" -prune -o -print |
        grep -vx -e "$home/.local" -e "$home/.local/share" | sort
}

# Starts the installed game from an empty folder, its output kept in $work/out.
start_installed() {
    (cd "$work/elsewhere" && exec env "$@" "$zelks" >"$work/out" 2>&1) &
    game_pid=$!
}

file_exists() { [ -e "$1" ]; }

# The title banner, drawn with the installed shaders, spans the screen a
# tenth of its height from the top in player 0's blue.
banner_shown() {
    local pixel
    pixel=$(convert "$shot" -crop "1x1+8+$((${screen#*x} / 10))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    seen="the pixel is $pixel"
    [[ $pixel =~ ^#[89A-F].[6-9A-F].[C-F]. ]]
}

quit_from_menu() {
    wait_for_focus
    xdotool key Escape
    wait_for_exit 0
}

# 1. The first start: the menu drawn from the installed assets, the player's
# folder made, seeded and written, nothing written anywhere else.
before=$(outside_the_player)
start_installed -u XDG_DATA_HOME HOME="$home"
wait_for_window
wait_for_geometry "$screen 0,0"
wait_for_screen "the title banner" banner_shown
wait_until "settings.txt in the player's folder" file_exists "$player/settings.txt"
quit_from_menu
grep -q "Couldn't" "$work/out" && fail "the game missed its assets: $(cat "$work/out")"
[ "$(readlink "$player/assets")" = "$data/assets" ] || fail "assets links to $(readlink "$player/assets")"
[ "$(readlink "$player/starting_maps")" = "$data/starting_maps" ] || fail "starting_maps is not linked"
diff -r "$data/starting_maps" "$player/maps" >/dev/null || fail "maps/ is not seeded with the starting maps"
[ "$(outside_the_player)" = "$before" ] || fail "the game wrote outside the player's folder:
$(diff <(echo "$before") <(outside_the_player))"

# 2. A second start keeps what the player changed: a windowed game, a map
# of their own, and a starting map they deleted, which stays deleted.
settings=$'fullscreen: 0\nlabel zelks: 1\ntext size: 2\npreviews: 0'
echo "$settings" >"$player/settings.txt"
cp "$player/maps/Duel" "$player/maps/Mine"
rm "$player/maps/Duel"
start_installed -u XDG_DATA_HOME HOME="$home"
wait_for_window
wait_for_geometry "1280x720 20,20"
quit_from_menu
[ "$(cat "$player/settings.txt")" = "$settings" ] || fail "the settings changed: $(cat "$player/settings.txt")"
[ -e "$player/maps/Duel" ] && fail "a deleted starting map came back"
cmp -s "$player/maps/Mine" "$data/starting_maps/Duel" || fail "the player's own map changed"

# 3. XDG_DATA_HOME, when set, holds the player's folder instead.
mkdir "$work/xdg"
start_installed XDG_DATA_HOME="$work/xdg" HOME="$home"
wait_for_window
wait_until "settings.txt in XDG_DATA_HOME" file_exists "$work/xdg/zelks/settings.txt"
quit_from_menu
[ -e "$work/xdg/zelks/maps/Duel" ] || fail "the folder in XDG_DATA_HOME is not seeded"

# 4. A folder that can't be had is told in a message box, and the game ends
# with status 1 once the player has read it.
start_installed XDG_DATA_HOME="$work/missing" HOME="$home"
wait_for_error_box
wmctrl -i -c "$box"
wait_for_exit 1
[ "$(cat "$work/out")" = "XDG_DATA_HOME is $work/missing, which is not a folder." ] || fail "said: $(cat "$work/out")"
[ -e "$work/missing" ] && fail "the missing folder was made"
echo PASS
