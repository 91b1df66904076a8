#!/usr/bin/env bash
# Layers run one way: a file of a folder includes headers of its own folder
# and of the folders below it, never of one above it or beside it, and no
# header below the screens speaks of AppState; and every folder the build
# takes in has its place. Lists every breach and fails when there is one.
# tools/ and tests/ may include anything.
#
# Usage: include_layers.sh SOURCE_FOLDER
set -uo pipefail
root=${1:?usage: include_layers.sh SOURCE_FOLDER}

# The folders, lowest first; those on one line stand side by side.
layers=(
    "host"
    "game"
    "serial"
    "net maplib render"
    "screens"
)

declare -A rank
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        rank[$folder]=$i
    done
done
# the tools stand above everything the game is made of
rank[tools]=${#layers[@]}
rank[tests]=$((${#layers[@]} + 1))

breaches=0
breach() {
    echo "$1" >&2
    breaches=$((breaches + 1))
}

for folder in ${layers[*]}; do
    [ -d "$root/$folder" ] || continue
    while IFS= read -r -d '' file; do
        relative=${file#"$root"/}
        # quoted includes are ours; <net/if.h> and the like are the system's
        while IFS=: read -r line included; do
            target=${included%%/*}
            [ "$target" = "$folder" ] && continue
            if [ -z "${rank[$target]+set}" ]; then
                [ -d "$root/$target" ] && breach "$relative:$line: includes $included, from $target/, which has no place in the layers"
                continue
            fi
            if [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
                where=above
                [ "${rank[$target]}" -eq "${rank[$folder]}" ] && where=beside
                breach "$relative:$line: includes $included, from $target/, which stands $where $folder/"
            fi
        done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
                          name = $0
                          sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", name)
                          sub(/".*/, "", name)
                          if (index(name, "/")) print FNR ":" name
                      }' "$file")
        if [ "$folder" != screens ] && [[ $file == *.h ]] && grep -qw AppState "$file"; then
            breach "$relative: speaks of AppState, which only the screens know"
        fi
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

# a folder the build takes in stands somewhere: a new one is placed above
# before its files are checked
if [ -f "$root/CMakeLists.txt" ]; then
    while IFS= read -r sub; do
        top=${sub%%/*}
        [ -n "${rank[$top]+set}" ] || [ "$top" = desktop ] ||
            breach "CMakeLists.txt: $top/ is built but has no place in the layers"
    done < <(sed -n 's/^[[:space:]]*add_subdirectory(\([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
fi

if [ "$breaches" -gt 0 ]; then
    echo "$breaches breaches of the layers (${layers[*]}, lowest first)" >&2
    exit 1
fi
