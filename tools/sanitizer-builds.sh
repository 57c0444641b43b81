# Sourced by run-sanitizer-tests.sh and run-fuzzers.sh: configuring and building the sanitizer
# build folders with clang.
#
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, with libFuzzer coverage, so the
#               unit tests, the host-level tests and the fuzzers share one instrumented build
#   build-tsan  ThreadSanitizer, only for the stress tests

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

sanitizer_suppressions="$PWD/tests/sanitizers"

# Reports end the process with a failure; JUCE's own reports are suppressed in the files of
# tests/sanitizers, each with its reason.
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$sanitizer_suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitizer_suppressions/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizer_suppressions/tsan.supp"

# configure_sanitizer_build <folder> <cmake options...>
configure_sanitizer_build() {
    local folder="$1"
    shift
    CC=clang CXX=clang++ cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DORVENNA_BUILD_BENCHMARKS=OFF "$@"
}

configure_asan_build() {
    configure_sanitizer_build build-asan -DORVENNA_SANITIZE=address,undefined -DORVENNA_FUZZ=ON
}

configure_tsan_build() {
    configure_sanitizer_build build-tsan -DORVENNA_SANITIZE=thread
}
