#!/usr/bin/env bash
# The installed command without a display: its two options, refused
# arguments, and every player's folder it cannot have, each with its message
# and exit status, and nothing written anywhere.
# Argument: the installed zelks.
set -u
zelks=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zelks-errors-XXXXXX")
tree=$work/tree
mkdir -p "$tree/home" "$tree/elsewhere"
cleanup() {
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs a command from an empty folder without a display, `env` arguments
# first; leaves $status, $out and $err. Root gets
# read-only mounts of the folders in $read_only_folders, in a mount
# namespace of the run's own, since no permission bit stops root.
read_only_folders=()
run() {
    local command=(env -u DISPLAY -u WAYLAND_DISPLAY "$@")
    if [ "$(id -u)" = 0 ] && [ ${#read_only_folders[@]} -gt 0 ]; then
        command=(unshare --mount sh -c 'for f in $ZELKS_READ_ONLY; do
            mount --bind "$f" "$f" && mount -o remount,bind,ro "$f" "$f" || exit 99; done; exec "$@"' sh "${command[@]}")
    fi
    (cd "$tree/elsewhere" && ZELKS_READ_ONLY="${read_only_folders[*]}" "${command[@]}" >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" = 99 ] && fail "could not mount ${read_only_folders[*]} read-only"
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

version=$("$zelks" --version) || fail "--version failed"
[[ $version =~ ^zelks\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
usage=$("$zelks" --help) || fail "--help failed"
[[ $usage == "Usage: zelks [--help | --version]"* ]] || fail "--help printed '$usage'"

# expect_options "ARGUMENTS" STATUS OUTPUT ERRORS
expect_options() {
    local arguments
    read -r -a arguments <<<"$1"
    run HOME="$tree/home" "$zelks" "${arguments[@]}"
    [ "$status" = "$2" ] || fail "zelks $1: status $status, expected $2"
    [ "$out" = "$3" ] || fail "zelks $1 printed: $out"
    [ "$err" = "$4" ] || fail "zelks $1 said on standard error: $err"
}
expect_options "--version" 0 "$version" ""
expect_options "--help" 0 "$usage" ""
expect_options "--version --help" 0 "$version" ""
expect_options "--bogus" 2 "" "zelks: unknown option '--bogus'"$'\n'"$usage"
expect_options "maps" 2 "" "zelks: unknown option 'maps'"$'\n'"$usage"
expect_options "--help -x" 2 "" "zelks: unknown option '-x'"$'\n'"$usage"
[ -z "$(find "$tree" -mindepth 2)" ] || fail "the options wrote $(find "$tree" -mindepth 2)"

# Text that cannot be written is a failure, told on standard error:
# expect_unwritten OPTION WHAT REASON REDIRECTION
expect_unwritten() {
    (cd "$tree/elsewhere" && eval "env HOME='$tree/home' '$zelks' $1 $4" 2>"$work/err")
    status=$?
    [ "$status" = 1 ] || fail "zelks $1 $4: status $status, expected 1"
    [ "$(cat "$work/err")" = "zelks: couldn't write the $2: $3" ] || fail "zelks $1 $4 said: $(cat "$work/err")"
}
expect_unwritten --help usage "No space left on device" ">/dev/full"
expect_unwritten --version version "No space left on device" ">/dev/full"
expect_unwritten --version version "Bad file descriptor" ">&-"

[ "$(id -u)" = 0 ] && denied="Read-only file system" || denied="Permission denied"
: >"$tree/a-file"
mkdir -p "$tree/unwritable" "$tree/existing/zelks"
read_only_folders=("$tree/unwritable" "$tree/existing/zelks")
[ "$(id -u)" = 0 ] || chmod a-w "${read_only_folders[@]}"

# expect_refusal MESSAGE ENV-ARGUMENTS...: status 1, the message, no file
expect_refusal() {
    local message=$1 before
    shift
    before=$(find "$tree" | sort)
    run "$@" "$zelks"
    [ "$status" = 1 ] || fail "$*: status $status, expected 1"
    [ "$err" = "$message" ] || fail "$*: said '$err'"
    [ -z "$out" ] || fail "$*: printed '$out'"
    [ "$(find "$tree" | sort)" = "$before" ] || fail "$*: wrote files"
}
expect_refusal "XDG_DATA_HOME is $tree/missing, which is not a folder." HOME="$tree/home" XDG_DATA_HOME="$tree/missing"
expect_refusal "XDG_DATA_HOME is $tree/a-file, which is not a folder." HOME="$tree/home" XDG_DATA_HOME="$tree/a-file"
expect_refusal "Couldn't create the folder $tree/unwritable/zelks: $denied." HOME="$tree/home" XDG_DATA_HOME="$tree/unwritable"
expect_refusal "Can't write to the folder $tree/existing/zelks: $denied." HOME="$tree/home" XDG_DATA_HOME="$tree/existing"
expect_refusal "Neither XDG_DATA_HOME nor HOME names a folder for your maps and settings." \
    -u HOME -u XDG_DATA_HOME
echo PASS
