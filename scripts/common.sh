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

# On a throwaway machine only (CI runs as root): the package installed as a
# player installs it, the game started once on a display of its own, and the
# package removed again without a trace in the system's folders.
install_package_for_real() {
    local packages status
    packages=$(mktemp -d /tmp/zelks-deb-XXXXXX)
    echo "Installing the Debian package for real"
    (cd "$root_dir/build" && cpack -G DEB -B "$packages" >/dev/null) &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$packages"/zelks_*.deb >/dev/null &&
        "$root_dir/tests/install/player_folder_window_test.sh" /usr/games/zelks "$root_dir" &&
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zelks >/dev/null &&
        [ ! -e /usr/games/zelks ] && [ ! -e /usr/share/zelks ] &&
        [ ! -e /usr/share/applications/org.zelks.zelks.desktop ]
    status=$?
    rm -rf "$packages"
    [ $status -eq 0 ] || echo "The Debian package failed to install, start or go away cleanly" >&2
    return $status
}

fuzz_targets=(game_read turn_message_read link_receive hello)

# Configures and builds the libFuzzer targets with clang in build-fuzz/.
build_fuzz_targets() {
    CXX=clang++ cmake -S "$root_dir" -B "$root_dir/build-fuzz" -DZELKS_FUZZ=ON -DZELKS_WERROR=ON >/dev/null &&
        cmake --build "$root_dir/build-fuzz" -j "$(nproc)"
}

# Runs each fuzz target for the given number of seconds, starting from the
# seed corpus in the sources; what it learns stays in build-fuzz/corpus/.
# A finding (a crash, a failed check, a leak, an input taking over 10 s) is
# saved in build-fuzz/findings/ and fails the run.
run_fuzz_targets() {
    local seconds=$1 target log
    mkdir -p "$root_dir/build-fuzz/findings"
    for target in "${fuzz_targets[@]}"; do
        mkdir -p "$root_dir/build-fuzz/corpus/$target"
        log="$root_dir/build-fuzz/fuzz_$target.log"
        echo "Fuzzing $target for $seconds seconds"
        if ! "$root_dir/build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$root_dir/build-fuzz/findings/$target-" \
            "$root_dir/build-fuzz/corpus/$target" "$root_dir/tests/fuzz/corpus/$target" >"$log" 2>&1; then
            tail -n 30 "$log" >&2
            echo "fuzz_$target found a problem; the whole log is $log" >&2
            return 1
        fi
        grep -E '^(Done|stat::new_units_added)' "$log"
    done
}
