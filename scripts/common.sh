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
               openbox imagemagick clang libclang-rt-14-dev)

# Configures and builds build/ with the given extra CMake arguments.
build_game() {
    cmake -S "$root_dir" -B "$root_dir/build" "$@" >/dev/null &&
        cmake --build "$root_dir/build" -j "$(nproc)"
}
