#!/bin/sh
# Checks the built LV2 bundle with Debian's own LV2 tools.
#
#   lv2_tools_test.sh list-and-instantiate <bundle> <uri>
#       lv2ls lists the plug-in under our URI, lv2info finds its binary in the bundle, and jalv
#       (against a dummy JACK server of its own) instantiates it and lists its parameters.
#   lv2_tools_test.sh install <bundle> <uri> <build dir> <install dir>
#       cmake --install of the lv2 component, into a scratch DESTDIR, copies the bundle as built
#       into <install dir>, where lv2ls finds it.
#
# The tools come from the environment: LV2LS, LV2INFO, JALV, JACKD, CMAKE_COMMAND.
set -eu

mode=$1
bundle=${2%/}
uri=$3

scratch=$(mktemp -d)
jackd_pid=
cleanup() {
    if [ -n "$jackd_pid" ]; then kill "$jackd_pid" 2>/dev/null || true; wait "$jackd_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

require_tool() {
    case "$2" in
        ""|*-NOTFOUND) fail "$1 is not installed (Debian package: $3)" ;;
    esac
}

# lv2ls must list exactly our URI when only the given folder is searched.
expect_listed() {
    listed=$(LV2_PATH="$1" "$LV2LS")
    [ "$listed" = "$uri" ] || fail "lv2ls in $1 listed '$listed', expected '$uri'"
}

list_and_instantiate() {
    require_tool lv2ls "${LV2LS:-}" lilv-utils
    require_tool lv2info "${LV2INFO:-}" lilv-utils
    require_tool jalv "${JALV:-}" jalv
    require_tool jackd "${JACKD:-}" jackd2

    lv2_path=$(dirname "$bundle")
    expect_listed "$lv2_path"

    LV2_PATH="$lv2_path" "$LV2INFO" "$uri" > "$scratch/lv2info.txt" || fail "lv2info does not know $uri"
    grep -q "Binary: *file://$bundle/libOrvenna.so\$" "$scratch/lv2info.txt" \
        || fail "lv2info names another binary: $(grep Binary: "$scratch/lv2info.txt")"

    # jalv is a JACK client: give it a private dummy server.
    server="orvenna_lv2_test_$$"
    JACK_NO_AUDIO_RESERVATION=1 "$JACKD" --no-realtime -n "$server" -d dummy -r 48000 -p 256 \
        > "$scratch/jackd.log" 2>&1 &
    jackd_pid=$!
    jack_wait -s "$server" -w -t 20 > /dev/null || fail "the dummy JACK server did not start: $(cat "$scratch/jackd.log")"

    printf 'controls\n' | JACK_DEFAULT_SERVER="$server" LV2_PATH="$lv2_path" timeout 60 "$JALV" -n orvenna_test "$uri" \
        > "$scratch/jalv.txt" 2>&1 || fail "jalv failed: $(cat "$scratch/jalv.txt")"
    grep -q "^Plugin: *$uri\$" "$scratch/jalv.txt" || fail "jalv did not load $uri: $(cat "$scratch/jalv.txt")"
    grep -q "orvenna_syn_engine = " "$scratch/jalv.txt" || fail "jalv lists no parameters: $(cat "$scratch/jalv.txt")"
    echo "lv2ls, lv2info and jalv find and instantiate $uri"
}

install_bundle() {
    require_tool lv2ls "${LV2LS:-}" lilv-utils
    build_dir=$4
    install_dir=$5

    DESTDIR="$scratch/root" "$CMAKE_COMMAND" --install "$build_dir" --component lv2 > "$scratch/install.log" \
        || fail "cmake --install failed: $(cat "$scratch/install.log")"

    installed="$scratch/root$install_dir/$(basename "$bundle")"
    for file in manifest.ttl dsp.ttl ui.ttl libOrvenna.so; do
        cmp -s "$bundle/$file" "$installed/$file" || fail "$installed/$file is not the built $file"
    done
    expect_listed "$scratch/root$install_dir"
    echo "the lv2 component installs the built bundle into $install_dir"
}

case "$mode" in
    list-and-instantiate) list_and_instantiate ;;
    install) install_bundle "$@" ;;
    *) fail "unknown mode $mode" ;;
esac
