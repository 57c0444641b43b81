#!/usr/bin/env bash
# Runs the plug-in validators on the built plug-ins and fails when any of them reports a failure:
#   vst3     pluginval --strictness-level 10 on build/.../VST3/Orvenna.vst3
#   lv2      pluginval --strictness-level 10 on the LV2 bundle
#   vst3sdk  the VST3 SDK's validator -e (its extensive tests) on the VST3
#   control  (only when named) each skipped pluginval test on the control plug-in, where it must fail
#
# Usage: tools/run-validators.sh [--runs N] [vst3|lv2|vst3sdk|control ...]
#   --runs N  runs each check N times in a row (default 1); no names: vst3 lv2 vst3sdk
#
# pluginval runs every test of level 10, the editor tests too, under a virtual X server, less the
# tests skipped below. Both validators are built from their sources, the first time, into
# build/validators/ (about 10 minutes on 2 cores; later runs reuse that build): pluginval against
# JUCE 8, the VST3 SDK's `validator` target alone. The sources are looked for beside this checkout:
#   ORVENNA_VALIDATORS_DIR  default ../shared/validators (pluginval/ and vst3sdk-3.7.14/)
#   ORVENNA_JUCE8_DIR       default ../shared/juce-8.0.12
# Each run gets a private HOME and working folder (pluginval finds LV2 bundles only in ~/.lv2, and
# the plug-in keeps its preset files under HOME); its log is kept in build/validators/logs/. A run
# that crashes leaves a core file there, and the log ends with gdb's backtrace of it. The summary
# gives each pluginval run's random seed; RANDOM_SEED=<seed> replays it (pluginval reads its options
# from the environment too).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/virtual-screen.sh

# pluginval tests skipped, per format, because the fault they report is the framework's, not
# Orvenna's. `control` shows each on the control plug-in (tests/validators/control-plugin, a gain
# built from JUCE alone), after the setup tests listed with it. The README lists them too.
# Format: "<format>|<test name as pluginval prints it>|<setup tests, comma-separated>|<reason>"
skipped_pluginval_tests=(
    "lv2|Allocations during process|Fuzz parameters|JUCE 8's LV2 host (in pluginval) allocates on the audio thread: it queues every event a plug-in puts out for the plug-in's editor in a buffer of 8 kB that grows in processBlock, and a JUCE plug-in puts out one event (80 bytes) per parameter a restored state changes, which the host does on every prepareToPlay (it re-creates the plug-in)"
)

usage() {
    sed -n 's/^# \{0,1\}//; 8,9p' "$0"
}

runs=1
checks=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
        --runs=*) runs="${1#--runs=}"; shift ;;
        vst3 | lv2 | vst3sdk | control) checks+=("$1"); shift ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "run-validators: --runs takes a whole number of at least 1, not '$runs'" >&2
    exit 2
fi
[ ${#checks[@]} -gt 0 ] || checks=(vst3 lv2 vst3sdk)

validators_dir="${ORVENNA_VALIDATORS_DIR:-../shared/validators}"
juce_dir="${ORVENNA_JUCE8_DIR:-../shared/juce-8.0.12}"
for source in "$validators_dir/pluginval" "$validators_dir/vst3sdk-3.7.14" "$juce_dir"; do
    if [ ! -f "$source/CMakeLists.txt" ]; then
        echo "run-validators: no sources at $source (set ORVENNA_VALIDATORS_DIR / ORVENNA_JUCE8_DIR)" >&2
        exit 1
    fi
done
validators_dir="$(cd "$validators_dir" && pwd)"
juce_dir="$(cd "$juce_dir" && pwd)"

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
jobs="${ORVENNA_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

out=build/validators
pluginval="$PWD/$out/pluginval/pluginval/pluginval_artefacts/Release/pluginval"
vst3_validator="$PWD/$out/vst3sdk/bin/Release/validator"
orvenna_bundles="$PWD/build/Orvenna_artefacts/Release"
control_bundles="$PWD/$out/control-plugin/ControlGain_artefacts/Release"

# build_once <build folder> <source folder> <target> <cmake options...>: configures the folder the
# first time only, then brings the target up to date.
build_once() {
    local folder="$1" source="$2" target="$3"
    shift 3
    if [ ! -f "$folder/build.ninja" ]; then
        cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    fi
    cmake --build "$folder" -j"$jobs" --target "$target"
}

build_started=$SECONDS
if [ ! -f build/build.ninja ]; then
    tools/build.sh
else
    cmake --build build -j"$jobs" --target Orvenna_VST3 Orvenna_LV2
fi
mkdir -p "$out"
build_once "$out/vst3sdk" "$validators_dir/vst3sdk-3.7.14" validator \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF -DSMTG_RUN_VST_VALIDATOR=OFF
build_once "$out/pluginval" tests/validators/pluginval pluginval \
    -DPLUGINVAL_SOURCE_DIR="$validators_dir/pluginval" -DJUCE_SOURCE_DIR="$juce_dir"
if [[ " ${checks[*]} " == *" control "* ]]; then
    # Against the JUCE the plug-in is built with.
    plugin_juce_dir=$(sed -n 's/^ORVENNA_JUCE_DIR:PATH=//p' build/CMakeCache.txt)
    build_once "$out/control-plugin" tests/validators/control-plugin all -DCONTROL_JUCE_DIR="$plugin_juce_dir"
fi
echo "run-validators: plug-in and validators built in $((SECONDS - build_started)) s"

logs="$out/logs"
rm -rf "$logs"
mkdir -p "$logs"

# plugin_path <format> <folder of the bundles> <home>: the bundle to validate; an LV2 bundle is
# copied into <home>/.lv2 first.
plugin_path() {
    local format="$1" bundles="$2" home="$3"
    if [ "$format" = vst3 ]; then
        find "$bundles/VST3" -mindepth 1 -maxdepth 1 -name '*.vst3' -print -quit
        return
    fi
    mkdir -p "$home/.lv2"
    cp -r "$bundles"/LV2/*.lv2 "$home/.lv2/"
    find "$home/.lv2" -mindepth 1 -maxdepth 1 -name '*.lv2' -print -quit
}

# skipped_entries <format>: the skip table's lines for that format.
skipped_entries() {
    local entry
    for entry in "${skipped_pluginval_tests[@]}"; do
        [ "${entry%%|*}" != "$1" ] || printf '%s\n' "$entry"
    done
}

# all_pluginval_tests: the names of every pluginval test, from its sources.
all_pluginval_tests() {
    sed -n 's/.*PluginTest ("\([^"]*\)".*/\1/p' "$validators_dir"/pluginval/Source/tests/*.cpp
}

# validator_command <check> <home> [skip table line]: the command line of one run, one word a line.
validator_command() {
    local check="$1" home="$2" entry="${3:-}"
    local disabled="$home/disabled-tests.txt"
    case "$check" in
        vst3 | lv2)
            skipped_entries "$check" | cut -d '|' -f 2 >"$disabled"
            printf '%s\n' "$pluginval" --strictness-level 10 --disabled-tests "$disabled" \
                --validate "$(plugin_path "$check" "$orvenna_bundles" "$home")"
            ;;
        vst3sdk)
            printf '%s\n' "$vst3_validator" -e "$(plugin_path vst3 "$orvenna_bundles" "$home")"
            ;;
        control)
            # Every test but the skipped one and its setup.
            local format test setup
            IFS='|' read -r format test setup _ <<<"$entry"
            printf '%s\n' "$test" "${setup//,/$'\n'}" >"$home/enabled-tests.txt"
            all_pluginval_tests | grep -v -x -F -f "$home/enabled-tests.txt" >"$disabled"
            printf '%s\n' "$pluginval" --strictness-level 10 --disabled-tests "$disabled" \
                --validate "$(plugin_path "$format" "$control_bundles" "$home")"
            ;;
    esac
}

check_title() {
    case "$1" in
        vst3) echo "pluginval VST3" ;;
        lv2) echo "pluginval LV2" ;;
        vst3sdk) echo "validator -e" ;;
        control) echo "control plug-in" ;;
    esac
}

# failed_tests <check> <log>: the names of the tests that reported failures, with their counts.
failed_tests() {
    case "$1" in
        vst3 | lv2 | control)
            awk '/^Starting tests in: / { test = $0; sub(/^Starting tests in: (pluginval \/ )?/, "", test); sub(/\.\.\.$/, "", test) }
                 /^!!! Test [0-9]+ failed/ || /^\*\*\* FAILED: Timeout/ { if (!(test in count)) order[n++] = test; count[test]++ }
                 END { for (i = 0; i < n; i++) printf "%s%s (%d)", (i ? "; " : ""), order[i], count[order[i]] }' "$2"
            ;;
        vst3sdk)
            awk '/^\[Failed\]$/ { printf "%s%s", (n++ ? "; " : ""), test; next }
                 /^\[.*\]$/ && !/^\[Succeeded\]$/ { test = substr($0, 2, length($0) - 2) }' "$2"
            ;;
    esac
}

# last_test <log>: the pluginval test that was running last (where a crash happened).
last_test() {
    sed -n 's/^Starting tests in: \(pluginval \/ \)\{0,1\}\(.*\)\.\.\.$/\2/p' "$1" | tail -n 1
}

results=()
failure_logs=()

# run_once <check> <run number> <name> [skip table line]: one run, logged to $logs/<name>.log;
# records its line of the summary.
run_once() {
    local check="$1" run="$2" name="$3" entry="${4:-}"
    local log="$logs/$name.log" home command
    home=$(mktemp -d)
    mapfile -t command < <(validator_command "$check" "$home" "$entry")

    echo "=== $(check_title "$check") ($name), run $run of $runs (log: $log)"
    local started=$SECONDS status=0
    # A hang ends with SIGABRT so that it leaves a core file too.
    (
        ulimit -c unlimited
        cd "$home"
        HOME="$home" with_virtual_screen timeout -s ABRT -k 60 "${ORVENNA_VALIDATOR_TIMEOUT:-1800}" "${command[@]}"
    ) >"$log" 2>&1 || status=$?
    local seconds=$((SECONDS - started))

    local verdict=PASS details="" core
    core=$(find "$home" -maxdepth 1 -name 'core*' -type f -print -quit)
    if [ -n "$core" ] || [ "$status" -gt 128 ] || [ "$status" -eq 124 ]; then
        local test
        test=$(last_test "$log")
        if [ "$status" -eq 124 ]; then
            verdict=HANG
            details="still running after ${ORVENNA_VALIDATOR_TIMEOUT:-1800} s"
        else
            verdict=CRASH
            details="signal $((status - 128))"
        fi
        details+="${test:+ in \"$test\"}"
        if [ -n "$core" ]; then
            mv "$core" "$logs/$name.core"
            {
                echo
                echo "=== gdb backtrace of the crashing thread ($logs/$name.core)"
                gdb -q -batch -nx -ex "set debuginfod enabled off" -ex bt \
                    -ex "echo === every thread\n" -ex "thread apply all bt" "${command[0]}" "$logs/$name.core" 2>&1 || true
            } >>"$log"
            details+="; backtrace at the end of the log"
        else
            details+="; no core file (see /proc/sys/kernel/core_pattern)"
        fi
    elif [ "$status" -ne 0 ]; then
        verdict=FAIL
        details=$(failed_tests "$check" "$log")
        [ -n "$details" ] || details="exit status $status"
    fi
    rm -rf "$home"

    if [ "$check" = control ]; then
        # The control plug-in must fail the skipped test, and only that one.
        local test
        test=$(cut -d '|' -f 2 <<<"$entry")
        case "$verdict|$details" in
            "FAIL|$test ("*")") verdict=SHOWN details="fails \"$test\" too: the skip holds" ;;
            PASS*) verdict=GONE details="passes \"$test\": the skip for it can go" ;;
        esac
    fi

    # pluginval's random seed, to replay the run: RANDOM_SEED=0x... tools/run-validators.sh <check>
    local seed
    seed=$(sed -n 's/^Random seed: //p' "$log" | head -n 1)
    [ -z "$seed" ] || details="seed $seed${details:+; $details}"

    echo "=== $(check_title "$check") ($name), run $run: $verdict in ${seconds} s${details:+: $details}"
    results+=("$check|$run|$verdict|$seconds|$details")
    case "$verdict" in
        PASS | SHOWN) ;;
        *) failure_logs+=("$log") ;;
    esac
}

for ((run = 1; run <= runs; run++)); do
    for check in "${checks[@]}"; do
        if [ "$check" != control ]; then
            run_once "$check" "$run" "$check-$run"
            continue
        fi
        entry_number=0
        while IFS= read -r entry; do
            [ -n "$entry" ] || continue
            entry_number=$((entry_number + 1))
            run_once control "$run" "control-${entry%%|*}-$entry_number-$run" "$entry"
        done < <(printf '%s\n' "${skipped_pluginval_tests[@]}")
    done
done

echo
echo "=== Validator summary"
printf '%-16s %4s  %-6s %6s  %s\n' check run result time details
status=0
for result in "${results[@]}"; do
    IFS='|' read -r check run verdict seconds details <<<"$result"
    printf '%-16s %4s  %-6s %5ss  %s\n' "$(check_title "$check")" "$run" "$verdict" "$seconds" "$details"
    case "$verdict" in
        PASS | SHOWN) ;;
        *) status=1 ;;
    esac
done
for check in "${checks[@]}"; do
    total=$(printf '%s\n' "${results[@]}" | grep -c "^$check|" || true)
    passed=$(printf '%s\n' "${results[@]}" | grep -c -E "^$check\|[0-9]+\|(PASS|SHOWN)\|" || true)
    echo "$(check_title "$check"): $passed of $total runs passed"
done
for entry in "${skipped_pluginval_tests[@]}"; do
    IFS='|' read -r format test _ reason <<<"$entry"
    echo "skipped for $format: \"$test\": $reason"
done
for log in "${failure_logs[@]}"; do
    echo
    echo "--- $log"
    grep -E '^!!! Test|\*\*\* FAILED:|\[Failed\]' "$log" | head -n 20 || true
    sed -n '/^=== gdb backtrace/,/^=== every thread/p' "$log" | grep -E '^(=== gdb|#[0-9]+ )' | head -n 20 || true
done
exit $status
