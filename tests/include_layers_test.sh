#!/usr/bin/env bash
# The layer check on small trees of its own: each case writes one file into
# an otherwise lawful tree and says whether the check must refuse it.
#
# Usage: include_layers_test.sh CHECK_SCRIPT
set -uo pipefail
check=${1:?usage: include_layers_test.sh CHECK_SCRIPT}
tree=$(mktemp -d "${TMPDIR:-/tmp}/zelks-layers-XXXXXX")
trap 'rm -rf "$tree"' EXIT

# A tree that keeps the rules: each folder includes its own header and the
# one below it.
lawful_tree() {
    rm -rf "$tree" && mkdir -p "$tree"
    local below=""
    for folder in host game serial net maplib render screens tools; do
        mkdir -p "$tree/$folder"
        printf '#pragma once\n' >"$tree/$folder/$folder.h"
        printf '#include "%s/%s.h"\n' "$folder" "$folder" >"$tree/$folder/$folder.cpp"
        [ -n "$below" ] && printf '#include "%s/%s.h"\n' "$below" "$below" >>"$tree/$folder/$folder.cpp"
        case $folder in net | maplib) ;; *) below=$folder ;; esac
        printf 'add_subdirectory(%s)\n' "$folder" >>"$tree/CMakeLists.txt"
    done
    printf 'add_subdirectory(desktop)\nadd_subdirectory(tests/fuzz)\n' >>"$tree/CMakeLists.txt"
}

# file | its text | refused (1) or allowed (0) | what the refusal must say
cases=(
    "render/board.cpp|#include \"screens/screens.h\"|1|which stands above render/"
    "game/rules.cpp|  #  include \"screens/screens.h\"|1|which stands above game/"
    "maplib/select.cpp|#include \"net/net.h\"|1|which stands beside maplib/"
    "host/main.cpp|#include \"tests/test_host.h\"|1|which stands above host/"
    "net/net.h|struct AppState;|1|speaks of AppState"
    "screens/ai_turn.cpp|#include \"ai/ai.h\"|1|has no place in the layers"
    "CMakeLists.txt|add_subdirectory(ai)|1|ai/ is built but has no place in the layers"
    "host/sockets.cpp|#include <net/if.h>|0|"
    "screens/frame.cpp|#include \"render/render.h\"|0|"
    "screens/screens.h|struct AppState {};|0|"
    "net/link.cpp|// the screens keep it in AppState|0|"
    "tools/mapmaker.cpp|#include \"screens/screens.h\"|0|"
    "render/text.cpp|#include \"game/game.h\"|0|"
)

failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r file text refused said <<<"$c"
    lawful_tree
    mkdir -p "$tree/ai"
    printf '%s\n' "$text" >>"$tree/$file"
    output=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$refused" = 1 ] && { [ $status -eq 0 ] || [[ $output != *"$file"*"$said"* ]]; }; then
        echo "not refused as it should be: $file with '$text' (status $status): $output" >&2
        failures=$((failures + 1))
    elif [ "$refused" = 0 ] && [ $status -ne 0 ]; then
        echo "refused though lawful: $file with '$text': $output" >&2
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
