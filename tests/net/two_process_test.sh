#!/usr/bin/env bash
# Two real zelks processes, each in a network namespace of its own joined by
# a veth pair (192.168.0.1 hosts, 192.168.0.2 joins), their windows side by
# side on one display, driven with xdotool like two players: the host picks
# "Duel" and shows its join code, which is read off the screen; the joiner
# types it; both plan moves and attacks for four turns and must show the
# same board after each; then the joiner quits while the host plans, and the
# host says that the other player left without a key pressed on it. Needs
# root for the namespaces.
set -u
ZELKS_SCREEN=2640x800x24    # room for two 1280 x 720 windows
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" compare python3 tesseract ip
[ "$(id -u)" = 0 ] || fail "this test makes network namespaces and must run as root"

ns_host=zelks-host-$$
ns_join=zelks-join-$$
host_pid=
join_pid=
net_cleanup() {
    local pid
    for pid in $host_pid $join_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    ip netns del "$ns_host" 2>/dev/null
    ip netns del "$ns_join" 2>/dev/null
}
trap 'net_cleanup; harness_cleanup' EXIT
trap 'exit 1' INT TERM

ip netns add "$ns_host" && ip netns add "$ns_join" || fail "cannot make the network namespaces"
ip link add "zh$$" netns "$ns_host" type veth peer name "zj$$" netns "$ns_join" || fail "cannot make the veth pair"
ip -n "$ns_host" addr add 192.168.0.1/24 dev "zh$$" &&
    ip -n "$ns_join" addr add 192.168.0.2/24 dev "zj$$" &&
    ip -n "$ns_host" link set lo up && ip -n "$ns_join" link set lo up &&
    ip -n "$ns_host" link set "zh$$" up && ip -n "$ns_join" link set "zj$$" up ||
    fail "cannot set up the addresses"
# the game only offers an adapter with a link, which the kernel reports a
# moment after both ends are up
cable_in() { ip -n "$1" link show "$2" 2>/dev/null | grep -q 'LOWER_UP.* state UP'; }
wait_until "the host's end of the cable" cable_in "$ns_host" "zh$$"
wait_until "the joiner's end of the cable" cable_in "$ns_join" "zj$$"

# Each side plays from a folder of its own, in a 1280 x 720 window.
for side in host join; do
    mkdir "$work/$side" && cp -r "$work/assets" "$work/starting_maps" "$work/$side/" || fail "no folder for $side"
    echo "fullscreen: 0" >"$work/$side/settings.txt"
done
start_in() {
    (cd "$work/$2" && exec ip netns exec "$1" "$zelks" >"$work/$2.log" 2>&1) &
}
start_in "$ns_host" host
host_pid=$!
start_in "$ns_join" join
join_pid=$!

width=1280
height=720
# "WIDTH LEFT TOP" of a window's drawable area on the screen
placed() {
    xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Absolute upper-left X/ {x=$4}
        /Absolute upper-left Y/ {y=$4} END {print w, x, y}'
}
# The game makes its window 1280 wide at (20, 20) after its first frame.
windowed() {
    local id w x y
    id=$(window_of "$1")
    [ -n "$id" ] || return 1
    read -r w x y < <(placed "$id")
    seen="$w wide at $x"
    [ "$w" = "$width" ] && [ "$x" -ge 20 ] && [ "$x" -lt 60 ]
}
wait_until "the host's window" windowed "$host_pid"
wait_until "the joiner's window" windowed "$join_pid"
host_id=$(window_of "$host_pid")
join_id=$(window_of "$join_pid")
out_of_the_way() {
    local w x y
    read -r w x y < <(placed "$join_id")
    [ "$x" -ge 1300 ] && return 0
    xdotool windowmove "$join_id" 1330 20
    return 1
}
wait_until "the joiner's window beside the host's" out_of_the_way
# neither window moves from here on
read -r _ host_left host_top < <(placed "$host_id")
read -r _ join_left join_top < <(placed "$join_id")

source "$(dirname "$0")/../window_geometry.sh"
# Makes a side the one that takes the input: $window, $left and $top follow it.
use() {
    if [ "$1" = host ]; then
        window=$host_id left=$host_left top=$host_top
    else
        window=$join_id left=$join_left top=$join_top
    fi
    wait_until "the input focus on the $1's window" window_focused
}

# The latest screenshot's part that shows a side's window, as $work/SIDE.png.
crop_side() {
    if [ "$1" = host ]; then
        convert "$shot" -crop "${width}x${height}+$host_left+$host_top" +repage "$work/$1.png"
    else
        convert "$shot" -crop "${width}x${height}+$join_left+$join_top" +repage "$work/$1.png"
    fi
}
# The player square at the top left: 0 blue, 1 red, - grey (waiting or resolving).
square_of() {
    convert "$work/$1.png" -crop "1x1+36+36" +repage -depth 8 txt:- | awk -F'[(),]' 'NR == 2 {
        if ($5 > 200 && $3 < 160) print 0; else if ($3 > 200 && $5 < 160) print 1; else print "-" }'
}
planning_on() {
    crop_side "$1" || return 1
    player=$(square_of "$1")
    seen="the square reads $player"
    [ "$player" != - ]
}
# The points shown at the top right while a side plans.
points_of() {
    convert "$work/$1.png" -crop "300x$((height / 10))+$((width - 300))+0" +repage -negate "$work/$1-points.png" &&
        tesseract "$work/$1-points.png" - --psm 7 -c tessedit_char_whitelist=0123456789 2>/dev/null | tr -d ' \n'
}
# A side plans with the points of a turn: Duel gives 150, and 25 more each turn.
planning_turn() {
    planning_on "$1" || return 1
    local points
    points=$(points_of "$1")
    seen="player $player with '$points' points"
    [ "$points" = "$2" ]
}
# Waits until a side plans turn T (from 0); its player in $player.
wait_for_planning() { wait_for_screen "the $1 to plan turn $2" planning_turn "$1" $((150 + 25 * $2)); }
# The line of text centred at height Y (window-height units, from the bottom).
text_at() {
    local t
    t=$(python3 -c "print(round((1 - $2 - 0.05) * $height))")
    convert "$work/$1.png" -crop "${width}x$((height / 10))+0+$t" +repage -negate "$work/$1-line.png" &&
        tesseract "$work/$1-line.png" - --psm 7 2>/dev/null
}
# How many pixels differ between the boards of two windows' pictures: below
# the top tenth, since the counts and points above it may differ.
board_difference() {
    local crop="${width}x$((height * 9 / 10))+0+$((height / 10))" n
    convert "$work/$1.png" -crop "$crop" +repage "$work/board-a.png" &&
        convert "$work/$2.png" -crop "$crop" +repage "$work/board-b.png" || fail "cannot crop $1 and $2"
    n=$(compare -metric AE -fuzz 10% "$work/board-a.png" "$work/board-b.png" null: 2>&1)
    python3 -c "print(int(float('$n')))" 2>/dev/null || fail "cannot compare $1 and $2: $n"
}

# Each step seen by the game before the next: the hovered hex lights up,
# and turns blue while a button is held.
click_hex() {
    local x y r region
    read -r x y r < <(hex g 5 6 "$1" "$2")
    region=$(around "$x" "$y" "$r")
    screenshot
    xdotool mousemove "$x" "$y"
    wait_for_change "$region"
    xdotool mousedown "${3:-1}"
    wait_for_change "$region"
    xdotool mouseup "${3:-1}"
    wait_for_change "$region"
}
# Both windows show the same board, with the mouse off both so that no hex
# is highlighted.
same_boards() {
    crop_side host && crop_side join || return 1
    local n
    n=$(board_difference host join)
    seen="$n pixels differ"
    [ "$n" -le 50 ]
}
wait_for_same_boards() {
    xdotool mousemove 2630 790
    wait_for_screen "the same board in both windows $1" same_boards
}

# The host: "Local Network - Host", the "Duel" map, then the join code.
use host
read -r x y < <(menu_entry 1)
screenshot
xdotool mousemove "$x" "$y"
wait_for_change
xdotool click 1
wait_for_change
xdotool type --delay 60 "Duel"
xdotool key Return
code_shown() {
    crop_side host || return 1
    code=$(text_at host 0.3 | grep -o '[0-9a-f]\{7\}$')
    seen="read '$code'"
    [[ "$code" == 010???? ]]    # 192.168.0.1, port 4912, a game id
}
wait_for_screen "a join code for 192.168.0.1 on the host's screen" code_shown

# The joiner: "Local Network - Join", the code, Return.
use join
read -r x y < <(menu_entry 2)
screenshot
xdotool mousemove "$x" "$y"
wait_for_change
xdotool click 1
wait_for_change
xdotool type --delay 60 "$code"
xdotool key Return
wait_for_planning host 0
host_player=$player
wait_for_planning join 0
join_player=$player
[ "$host_player" != "$join_player" ] || fail "both sides play player $host_player"
wait_for_same_boards "after the handshake"

# Four turns; player 0 starts on the left, player 1 on the right. A turn is
# "player 0's actions | player 1's actions", each "m|a FROM_C FROM_R TO_C TO_R".
turns=(
    "m 0 1 1 1 | m 4 1 3 1"
    "m 1 1 2 1 | a 3 1 2 1"
    "m 0 2 1 1 | m 3 1 2 1"
    "a 1 1 2 1 | a 2 1 1 1"
)
play() {
    while [ $# -ge 5 ]; do
        if [ "$1" = a ]; then click_hex "$2" "$3" 3; else click_hex "$2" "$3"; fi
        click_hex "$4" "$5"
        shift 5
    done
}
for t in "${!turns[@]}"; do
    plans[0]=${turns[$t]%|*}
    plans[1]=${turns[$t]#*|}
    cp "$work/host.png" "$work/before.png"
    for side in host join; do
        use "$side"
        if [ "$side" = host ]; then mine=$host_player; else mine=$join_player; fi
        # shellcheck disable=SC2086
        play ${plans[$mine]}
        [ -z "${KEEP:-}" ] || cp "$shot" "$work/turn-$t-$side-planned.ppm"
        xdotool key space
    done
    wait_for_planning host $((t + 1))
    wait_for_planning join $((t + 1))
    wait_for_same_boards "after turn $t"
    [ -z "${KEEP:-}" ] || cp "$work/host.png" "$work/turn-$t-host.png"
    [ "$(board_difference before host)" -gt 500 ] || fail "turn $t changed nothing on the board"
done

# While the host plans its next turn, the joiner leaves the game and quits;
# the host is told at once, without a key pressed on it.
use join
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_change
xdotool key Escape
game_pid=$join_pid
join_pid=
wait_for_exit 0

told() {
    crop_side host || return 1
    said=$(text_at host 0.45)
    seen="read '$said'"
    [[ "$said" == *"other player left the game"* ]]
}
wait_for_screen "the host to say that the other player left" told
use host
xdotool key Escape                  # to the main menu
wait_for_change
xdotool key Escape                  # and out
game_pid=$host_pid
host_pid=
wait_for_exit 0
echo PASS
