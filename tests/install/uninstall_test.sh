#!/usr/bin/env bash
# Installed for oneself and uninstalled again, with the README's own
# commands run exactly as written: the game, started from ~/.local with
# HOME and XDG_DATA_HOME pointing there, saves a map from the editor into
# the player's folder; the uninstall takes every installed file and the
# game's own folders, and leaves that map, the settings and the seeded maps.
# Arguments: the suite's build folder and the source folder.
set -u
build_dir=$1
source "$(dirname "$0")/../window_harness.sh" "$0" "$build_dir/zelks" "$2" python3 cmake
source "$(dirname "$0")/../window_geometry.sh"

# the README's commands, found by what they do
readme_line() {
    grep -m 1 -x "$1" "$source_dir/README.md" || fail "the README has no line like '$1'"
}
install_for_oneself=$(readme_line 'cmake --install build --prefix ~/.local *#.*')
uninstall_for_oneself=$(readme_line 'sh ~/.local/share/games/zelks/uninstall.sh')

home=$work/home
local_share=$home/.local/share
player=$local_share/zelks
mkdir -p "$home" "$work/readme"
# run from a folder whose build/ is the suite's build
ln -s "$build_dir" "$work/readme/build"
as_the_readme() { (cd "$work/readme" && HOME=$home bash -c "$1") >"$work/out" 2>&1 || fail "'$1': $(cat "$work/out")"; }

as_the_readme "$install_for_oneself"
zelks=$home/.local/games/zelks
[ -x "$zelks" ] || fail "no $zelks"
installed=$(sed -n "s/^    '\(.*\)'.*/\1/p" "$local_share/games/zelks/uninstall.sh")
[ -n "$installed" ] || fail "the uninstall script lists nothing"

# ---- a map saved from the editor ------------------------------------------
map_name="Mine"
file_there() { [ -f "$player/maps/$map_name" ]; }
input() {
    screenshot
    "$@"
    wait_for_change
}
at_point() { read -r x y < <(pixel "$1" "$2"); input xdotool mousemove "$x" "$y"; }
start_game HOME="$home" XDG_DATA_HOME="$local_share"
wait_for_window
wait_for_focus
window_area
wait_for_screen "the main menu" something_drawn
middle=$(python3 -c "print($width / $height / 2)")
at_point "$middle" 0.6                    # through a neighbour, so that the move shows
at_point "$middle" 0.5                    # "Create a map"
input xdotool click 1
screenshot
xdotool keydown ctrl
input xdotool key s                       # untitled: "Save as..."
xdotool keyup ctrl
xdotool type --delay 40 "$map_name"
xdotool key Return
wait_until "the map in the player's folder" file_there
input xdotool key Escape                  # saved: back to the main menu
xdotool key Escape                        # and the game ends
wait_for_exit 0

cp "$player/maps/$map_name" "$work/saved-map"
cp "$player/settings.txt" "$work/saved-settings"
seeded=$(ls "$player/maps" | grep -vx "$map_name")
[ -n "$seeded" ] || fail "no starting maps in the player's folder"

# ---- the uninstall ----------------------------------------------------------
as_the_readme "$uninstall_for_oneself"
cmp -s "$player/maps/$map_name" "$work/saved-map" || fail "the saved map is gone or changed"
cmp -s "$player/settings.txt" "$work/saved-settings" || fail "the settings are gone or changed"
while read -r name; do
    [ -f "$player/maps/$name" ] || fail "the seeded map $name is gone"
done <<<"$seeded"
while read -r file; do
    [ -e "$file" ] || [ -L "$file" ] && fail "the uninstall left $file"
done <<<"$installed"
for folder in "$local_share/games/zelks" "$local_share/doc/zelks"; do
    [ -e "$folder" ] && fail "the uninstall left $folder"
done
left=$(find "$home/.local" -path "$player" -prune -o ! -type d -print)
[ -z "$left" ] || fail "files outside the player's folder are left: $left"
echo PASS
