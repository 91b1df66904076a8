# Shared by the install tests: what a finished install holds, checked with
# the tools a distribution checks it with. Source it, then call
#   check_installed_tree ROOT PREFIX SOURCE_DIR
# for a tree unpacked under ROOT ("" once really installed) that was
# installed for PREFIX. It prints what is wrong and returns 1, or returns 0.
# Only an install for real brings its uninstall script; a staged one is a
# package's.

icon_sizes="16 24 32 48 64 128 256"
app_id=org.zelks.zelks

# The files an install puts down, relative to the prefix, sorted; with a
# second argument, its uninstall script among them.
expected_files() {
    local source_dir=$1 size name
    {
        [ -n "${2:-}" ] && echo share/games/zelks/uninstall.sh
        echo games/zelks
        echo share/applications/$app_id.desktop
        echo share/metainfo/$app_id.metainfo.xml
        echo share/man/man6/zelks.6.gz
        echo share/doc/zelks/copyright
        echo share/doc/zelks/changelog.gz
        for size in $icon_sizes; do echo "share/icons/hicolor/${size}x$size/apps/zelks.png"; done
        for name in "$source_dir"/assets/* "$source_dir"/starting_maps/*; do
            echo "share/games/zelks/${name#"$source_dir"/}"
        done
    } | LC_ALL=C sort
}

tree_problem() { echo "installed tree: $*"; return 1; }

check_installed_tree() {
    local root=$1 prefix=$2 source_dir=$3
    local tree=$root$prefix
    local listed expected
    listed=$(cd "$tree" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    local script=uninstall
    [ -z "$root" ] || script=
    expected=$(expected_files "$source_dir" $script)
    [ "$listed" = "$expected" ] ||
        tree_problem "files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$listed"))" || return 1
    [ -x "$tree/games/zelks" ] || tree_problem "games/zelks is not executable" || return 1
    for folder in assets starting_maps; do
        diff -r "$source_dir/$folder" "$tree/share/games/zelks/$folder" >/dev/null ||
            tree_problem "share/games/zelks/$folder differs from the sources" || return 1
    done

    local entry=$tree/share/applications/$app_id.desktop output
    output=$(desktop-file-validate "$entry" 2>&1) && [ -z "$output" ] ||
        tree_problem "desktop-file-validate: $output" || return 1
    grep -qx "Exec=$prefix/games/zelks" "$entry" || tree_problem "the menu entry runs $(grep ^Exec= "$entry")" || return 1
    grep -qx "Icon=zelks" "$entry" || tree_problem "the menu entry has no icon zelks" || return 1
    grep -qx "Categories=Game;StrategyGame;" "$entry" || tree_problem "the menu entry's categories" || return 1
    local size
    for size in $icon_sizes; do
        [ "$(identify -format '%wx%h' "$tree/share/icons/hicolor/${size}x$size/apps/zelks.png")" = "${size}x$size" ] ||
            tree_problem "the ${size}x$size icon has another size" || return 1
    done

    # not even a pedantic hint
    if command -v appstreamcli >/dev/null; then
        output=$(appstreamcli validate --no-net --pedantic "$tree/share/metainfo/$app_id.metainfo.xml" 2>&1) &&
            ! grep -q '^[EWIP]: ' <<<"$output" || tree_problem "appstreamcli validate: $output" || return 1
    fi
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$tree/share/metainfo/$app_id.metainfo.xml" ||
        tree_problem "the metainfo does not launch $app_id.desktop" || return 1

    local page=$tree/share/man/man6/zelks.6.gz
    output=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$output" ] || tree_problem "the man page: $output" || return 1
    output=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    for heading in NAME SYNOPSIS OPTIONS CONTROLS FILES ENVIRONMENT "EXIT STATUS"; do
        grep -q "^$heading" <<<"$output" || tree_problem "the man page has no $heading" || return 1
    done

    # one version everywhere: the command, the man page, the metainfo, the changelog
    local version
    version=$("$tree/games/zelks" --version) || tree_problem "zelks --version failed" || return 1
    version=${version#zelks }
    zcat "$page" | grep -q "^\.TH ZELKS 6 [0-9-]* \"zelks $version\"" ||
        tree_problem "the man page is not of version $version" || return 1
    grep -q "<release version=\"$version\"" "$tree/share/metainfo/$app_id.metainfo.xml" ||
        tree_problem "the metainfo has no release $version" || return 1
    zcat "$tree/share/doc/zelks/changelog.gz" | head -n 1 | grep -q "^zelks ($version)" ||
        tree_problem "the changelog does not start with $version" || return 1
    return 0
}
