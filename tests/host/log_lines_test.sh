#!/usr/bin/env bash
# What the real zelks binary prints reaches a log while the game still runs,
# standard output being a file or a pipe: a game that is killed later has
# still said why. The sprite sheet is missing, which the game reports and
# plays on without.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@"

rm assets/spritesheet.bmp
want="!!! Image assets/spritesheet.bmp missing."
log_says_it() { seen=$(head -c 200 "$work/log"); grep -qxF "$want" "$work/log"; }

for into in file pipe; do
    : >"$work/log"
    if [ "$into" = file ]; then
        "$zelks" >"$work/log" &
    else
        "$zelks" > >(cat >"$work/log") &
    fi
    game_pid=$!
    wait_until "the missing sprite sheet in the log ($into)" log_says_it
    kill "$game_pid"
    wait_for_exit 143
done
echo PASS
