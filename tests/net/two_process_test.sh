#!/usr/bin/env bash
# Two real zelks processes, each in a network namespace of its own joined by
# a veth pair (192.168.0.1 hosts, 192.168.0.2 joins), each with its window on
# one display, driven with xdotool like two players: the host picks "Duel"
# and shows its join code, which is read off the screen; the joiner types
# it; both plan moves and attacks for four turns and must show the same
# board after each; then the joiner quits and the host, waiting for its
# turn, says that the other player left. Needs root for the namespaces.
set -u
# a display wide enough for both windows side by side
if [ -z "${ZELKS_OWN_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    ZELKS_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 2640x800x24" "$0" "$@"
fi
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" import convert compare python3 tesseract ip
[ "$(id -u)" = 0 ] || fail "this test makes network namespaces and must run as root"

ns_host=zelks-host-$$
ns_join=zelks-join-$$
host_pid=
join_pid=
net_cleanup() {
    local pid
    for pid in $host_pid $join_pid; do kill "$pid" 2>/dev/null; done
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
# The window of a process, waiting up to 10 s; both windows have the same
# name, so both conditions must hold.
window_of_pid() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --all --pid "$1" --name '^ZELKS$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
host_id=$(window_of_pid "$host_pid") || fail "no window of the host"
join_id=$(window_of_pid "$join_pid") || fail "no window of the joiner"

width=1280
height=720
# "Width X" of a window, X where its drawable area starts on the screen
placed() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Absolute upper-left X/ {x=$4} END {print w, x}'; }
# Waits until the game has made its window 1280 wide and put it at (20, 20),
# then moves the joiner's out of the host's way.
for id in "$host_id" "$join_id"; do
    for _ in $(seq 50); do
        read -r w x < <(placed "$id")
        [ "$w" = "$width" ] && [ "$x" -ge 20 ] && [ "$x" -lt 60 ] && break
        sleep 0.1
    done
done
for _ in $(seq 50); do
    read -r w x < <(placed "$join_id")
    [ "$x" -ge 1300 ] && break
    xdotool windowmove "$join_id" 1330 20
    sleep 0.1
done
[ "$x" -ge 1300 ] || fail "the joiner's window stays over the host's"
source "$(dirname "$0")/../window_geometry.sh"

focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
    sleep 0.3
}
shot() { import -window "$1" "$work/$2.png" || fail "no screenshot of $2"; }
click_at() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.15; xdotool click "${4:-1}"; sleep 0.3; }
# The mouse off the board, so that no hex is highlighted in either window.
mouse_away() { xdotool mousemove --window "$1" $((width - 5)) 5; sleep 0.3; }

# "r g b" of a pixel of a screenshot.
colour_at() {
    convert "$work/$1.png" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR == 2 { printf "%d %d %d\n", $3, $4, $5 }'
}
# The player square at the top left: 0 blue, 1 red, - grey (waiting or resolving).
square_of() {
    local r g b
    read -r r g b < <(colour_at "$1" 36 36)
    if [ "$b" -gt 200 ] && [ "$r" -lt 160 ]; then echo 0
    elif [ "$r" -gt 200 ] && [ "$b" -lt 160 ]; then echo 1
    else echo -; fi
}
# Text of a line of the screen, its centre at height Y (window-height units, from the bottom).
text_at() {
    local top=$(python3 -c "print(round((1 - $2 - 0.05) * $height))")
    convert "$work/$1.png" -crop "${width}x$((height / 10))+0+$top" +repage -negate "$work/$1-line.png" &&
        tesseract "$work/$1-line.png" - --psm 7 2>/dev/null
}
# Waits up to 20 s until the window's square shows a player planning.
planning() {
    local player
    for _ in $(seq 50); do
        focus "$1"
        shot "$1" "$2"
        player=$(square_of "$2")
        [ "$player" != - ] && { echo "$player"; return 0; }
        sleep 0.3
    done
    return 1
}
# How many pixels differ between the boards of two screenshots: the part
# below the top tenth, since the counts and points above it may differ.
board_difference() {
    local crop="${width}x$((height * 9 / 10))+0+$((height / 10))" n
    convert "$work/$1.png" -crop "$crop" +repage "$work/board-a.png" &&
        convert "$work/$2.png" -crop "$crop" +repage "$work/board-b.png" || fail "cannot crop $1 and $2"
    n=$(compare -metric AE -fuzz 10% "$work/board-a.png" "$work/board-b.png" null: 2>&1)
    python3 -c "print(int(float('$n')))" 2>/dev/null || fail "cannot compare $1 and $2: $n"
}

# The host: "Local Network - Host", the "Duel" map, the join code.
focus "$host_id"
read -r x y < <(menu_entry 1)
click_at "$host_id" "$x" "$y"
xdotool type --delay 60 "Duel"
xdotool key Return
code=
for _ in $(seq 30); do
    shot "$host_id" host-screen
    code=$(text_at host-screen 0.3 | grep -o '[0-9a-f]\{7\}$')
    [ -n "$code" ] && break
    sleep 0.3
done
case "$code" in
    010????) ;;  # 192.168.0.1, port 4912, a game id
    *) fail "no join code for 192.168.0.1 on the host's screen (read '$code')" ;;
esac
mouse_away "$host_id"

# The joiner: "Local Network - Join", the code, Return.
focus "$join_id"
read -r x y < <(menu_entry 2)
click_at "$join_id" "$x" "$y"
xdotool type --delay 60 "$code"
xdotool key Return
mouse_away "$join_id"
host_player=$(planning "$host_id" host) || fail "the host never started playing"
join_player=$(planning "$join_id" join) || fail "the joiner never started playing"
[ "$host_player" != "$join_player" ] || fail "both sides play player $host_player"
[ "$(board_difference host join)" -le 50 ] || fail "the boards differ after the handshake"

# Four turns; player 0 starts on the left, player 1 on the right. A turn is
# "player 0's actions | player 1's actions", each "m|a FROM_C FROM_R TO_C TO_R".
turns=(
    "m 0 1 1 1 | m 4 1 3 1"
    "m 1 1 2 1 | a 3 1 2 1"
    "m 0 2 1 1 | m 3 1 2 1"
    "a 1 1 2 1 | a 2 1 1 1"
)
play() {
    local id=$1 kind fc fr tc tr fx fy tx ty
    shift
    while [ $# -ge 5 ]; do
        kind=$1 fc=$2 fr=$3 tc=$4 tr=$5
        shift 5
        read -r fx fy < <(hex 5 6 "$fc" "$fr")
        read -r tx ty < <(hex 5 6 "$tc" "$tr")
        if [ "$kind" = a ]; then click_at "$id" "$fx" "$fy" 3; else click_at "$id" "$fx" "$fy"; fi
        click_at "$id" "$tx" "$ty"
    done
}
for t in "${!turns[@]}"; do
    plans[0]=${turns[$t]%|*}
    plans[1]=${turns[$t]#*|}
    cp "$work/host.png" "$work/before.png"
    for side in host join; do
        if [ "$side" = host ]; then id=$host_id player=$host_player; else id=$join_id player=$join_player; fi
        focus "$id"
        # shellcheck disable=SC2086
        play "$id" ${plans[$player]}
        mouse_away "$id"
        xdotool key space
    done
    planning "$host_id" host >/dev/null || fail "turn $t never ended on the host"
    planning "$join_id" join >/dev/null || fail "turn $t never ended on the joiner"
    [ "$(board_difference host join)" -le 50 ] || fail "after turn $t the two windows show different boards"
    [ "$(board_difference before host)" -gt 500 ] || fail "turn $t changed nothing on the board"
done

# The host ends its planning and waits; the joiner quits the game, then the program.
focus "$host_id"
xdotool key space
focus "$join_id"
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key Escape
game_pid=$join_pid
expect_exit 0
join_pid=

focus "$host_id"
said=
for _ in $(seq 30); do
    shot "$host_id" host
    said=$(text_at host 0.45)
    [[ "$said" == *"other player left the game"* ]] && break
    sleep 0.3
done
[[ "$said" == *"other player left the game"* ]] || fail "the host did not say the other player left (read '$said')"
xdotool key Escape                  # to the main menu
sleep 0.3
xdotool key Escape                  # and out
game_pid=$host_pid
expect_exit 0
host_pid=
echo PASS
