# Shared by the play and test commands: installs the Debian packages that are
# missing and builds the game in build/.

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs whichever of the named Debian packages are not installed yet.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]}"
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

game_packages=(cmake g++ make libsdl2-dev libstb-dev libgl1-mesa-dev libgl1-mesa-dri)
test_packages=(googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool wmctrl
               openbox imagemagick python3 clang libclang-rt-14-dev
               desktop-file-utils appstream man-db dpkg-dev file lintian iproute2 tesseract-ocr)

# Configures and builds build/ with the given extra CMake arguments.
build_game() {
    cmake -S "$root_dir" -B "$root_dir/build" "$@" >/dev/null &&
        cmake --build "$root_dir/build" -j "$(nproc)"
}

# Runs the test suite of a build folder (with any further ctest arguments),
# under a virtual display of its own when there is no display.
run_test_suite() {
    local run_tests=(ctest --output-on-failure -j "$(nproc)" "${@:2}")
    if [ -n "${DISPLAY:-}" ]; then
        (cd "$1" && "${run_tests[@]}")
    else
        (cd "$1" && xvfb-run -a -s "-screen 0 1920x1080x24" "${run_tests[@]}")
    fi
}

# Builds the whole suite again in build-sanitize/ with the address and
# undefined-behaviour sanitizers and runs it, so that a memory error
# anywhere fails. Warnings are the main build's business: instrumented code
# draws false ones. The leaks overlooked are listed, with why, in
# tests/leak_suppressions.txt.
run_sanitized_test_suite() {
    local build=$root_dir/build-sanitize
    cmake -S "$root_dir" -B "$build" -DBUILD_TESTING=ON -DZELKS_SANITIZE=ON >/dev/null &&
        cmake --build "$build" -j "$(nproc)" || return 1
    export LSAN_OPTIONS="suppressions=$root_dir/tests/leak_suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1
    run_test_suite "$build" && return 0
    only_leak_checks_crashed "$build/Testing/Temporary/LastTest.log" || return 1
    echo "Only LeakSanitizer's own check crashed; those tests run once more"
    run_test_suite "$build" --rerun-failed
}

# LeakSanitizer's check at the end of a process stops all of its threads,
# and on a busy machine it has crashed doing so ("Tracer caught signal 11",
# then "LeakSanitizer has encountered a fatal error"): a check that never
# ran, not a finding. True when every failed test of the log failed that
# way and reported nothing else.
only_leak_checks_crashed() {
    awk '/^[0-9]+\/[0-9]+ Test: / { crashed = 0; reported = 0 }
         /LeakSanitizer has encountered a fatal error/ { crashed = 1 }
         /ERROR: (Address|Leak)Sanitizer: |runtime error: |\[  FAILED  \]|^FAIL: / { reported = 1 }
         /^Test [^tP]/ { failed++; if (!crashed || reported) other++ }
         END { exit !(failed > 0 && other == 0) }' "$1"
}

# On a throwaway machine only (CI runs as root): the package installed as a
# player installs it, the game started once on a display of its own, and the
# package removed again without a trace in the system's folders.
install_package_for_real() {
    local packages status
    packages=$(mktemp -d "${TMPDIR:-/tmp}/zelks-deb-XXXXXX")
    echo "Installing the Debian package for real"
    (cd "$root_dir/build" && cpack -G DEB -B "$packages" >/dev/null) &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$packages"/zelks_*.deb >/dev/null &&
        "$root_dir/tests/install/player_folder_window_test.sh" /usr/games/zelks "$root_dir" &&
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zelks >/dev/null &&
        [ ! -e /usr/games/zelks ] && [ ! -e /usr/share/games/zelks ] &&
        [ ! -e /usr/share/applications/org.zelks.zelks.desktop ]
    status=$?
    rm -rf "$packages"
    [ $status -eq 0 ] || echo "The Debian package failed to install, start or go away cleanly" >&2
    return $status
}

# The fuzz targets, one a line: its name, the largest input it must take
# (its -max_len: a map file under 100000 bytes; a message of up to 65536,
# after the 4 bytes that set up a turn's game, or after the link's seed byte
# and the length prefix; a 1024 x 1024 sprite sheet behind the longest
# header; the font buffer; the seed byte and the largest game in its two
# messages, with room to spare), and seed folders of the sources beyond its
# own corpus.
fuzz_targets=(
    "game_read 99999 starting_maps"
    "turn_message_read 65540"
    "settings_read 4096"
    "bmp_read 4194442 assets"
    "font_bake 1048576 assets"
    "link_receive 65541"
    "hello 65536"
    "game_transfer 70100"
)

# Configures and builds the libFuzzer targets with clang in build-fuzz/.
build_fuzz_targets() {
    CXX=clang++ cmake -S "$root_dir" -B "$root_dir/build-fuzz" -DZELKS_FUZZ=ON -DZELKS_WERROR=ON >/dev/null &&
        cmake --build "$root_dir/build-fuzz" -j "$(nproc)"
}

# Runs one fuzz target, given as its entry in fuzz_targets, for the given
# number of seconds, starting from the seed corpus in the sources; what it
# learns stays in build-fuzz/corpus/. A finding (a crash, a failed check, a
# leak, an input taking over 10 s) is saved in build-fuzz/findings/ and
# fails it.
run_fuzz_target() {
    local seconds=$1 target max_len seeds folder log
    read -r target max_len seeds <<<"$2"
    local seed_folders=()
    for folder in $seeds; do seed_folders+=("$root_dir/$folder"); done
    mkdir -p "$root_dir/build-fuzz/corpus/$target"
    log="$root_dir/build-fuzz/fuzz_$target.log"
    # standard output closed: the readers report refusals there
    if ! "$root_dir/build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -max_len="$max_len" -close_fd_mask=1 -print_final_stats=1 \
        -artifact_prefix="$root_dir/build-fuzz/findings/$target-" "$root_dir/build-fuzz/corpus/$target" \
        "$root_dir/tests/fuzz/corpus/$target" "${seed_folders[@]}" >"$log" 2>&1; then
        echo "fuzz_$target found a problem; the whole log is $log, its end:
$(tail -n 30 "$log")" >&2
        return 1
    fi
    # in one piece, beside the other targets' reports
    echo "Fuzzed $target for $seconds seconds:
$(grep -E '^(Done|stat::new_units_added)' "$log")"
}

# Runs every fuzz target for the given number of seconds, as many at a time
# as there are cores: each one is a single process, and they all take the
# same time, so the first started is the one to wait for.
run_fuzz_targets() {
    local seconds=$1 entry pid failed=0 pids=()
    mkdir -p "$root_dir/build-fuzz/findings"
    for entry in "${fuzz_targets[@]}"; do
        if [ ${#pids[@]} -ge "$(nproc)" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
        run_fuzz_target "$seconds" "$entry" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    return $failed
}
