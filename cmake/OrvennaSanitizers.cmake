# Sanitizer and fuzzing builds, each in a build folder of its own (see tools/run-sanitizer-tests.sh
# and tools/run-fuzzers.sh). The flags go to every target of the build, and so also to the JUCE
# module sources compiled into our targets: a report can then point into any code that runs in our
# processes, and the instrumented and uninstrumented halves of a container never disagree about
# its layout.
#
#   -DORVENNA_SANITIZE=address,undefined   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DORVENNA_SANITIZE=thread              ThreadSanitizer
#   -DORVENNA_FUZZ=ON                      libFuzzer targets of tests/fuzz (clang only)

set(ORVENNA_SANITIZE "" CACHE STRING "Sanitizers for every target of the build: address,undefined or thread")
set_property(CACHE ORVENNA_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")
option(ORVENNA_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

if(ORVENNA_SANITIZE)
    if(NOT ORVENNA_SANITIZE MATCHES "^(address,undefined|thread)$")
        message(FATAL_ERROR "ORVENNA_SANITIZE must be address,undefined or thread, not '${ORVENNA_SANITIZE}'")
    endif()

    # Frame pointers and line tables give readable stacks at little cost; optimisation stays on
    # so the audio tests and fuzzers run at a useful speed.
    add_compile_options(-fsanitize=${ORVENNA_SANITIZE} -fno-omit-frame-pointer -gline-tables-only)
    add_link_options(-fsanitize=${ORVENNA_SANITIZE})

    # Undefined behaviour is left recoverable so that the suppression file can silence JUCE's own
    # reports; tools/sanitizer-builds.sh sets UBSAN_OPTIONS=halt_on_error=1, so any other report
    # still ends the process and cannot scroll past as a passed test.

    # GNU ld needs many minutes for each instrumented plug-in bundle; LLVM's linker seconds.
    find_program(ORVENNA_LLD ld.lld)
    if(ORVENNA_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_link_options(-fuse-ld=lld)
    endif()

    # Lets code that replaces or watches the allocator know which mechanism works here.
    add_compile_definitions(ORVENNA_SANITIZED_BUILD=1)

    # The sanitizer runtime is linked into the executable that loads a plug-in bundle, so an
    # instrumented bundle leaves the runtime's symbols to be found when it is loaded: lift the
    # framework's --no-undefined (added to the bundles after this point, hence deferred).
    # These builds exist to run tests; no test runs the Standalone program, so it is not built.
    function(orvenna_adjust_plugin_targets_for_sanitizers)
        target_link_options(Orvenna_VST3 PRIVATE "-Wl,-z,undefs")
        target_link_options(Orvenna_LV2 PRIVATE "-Wl,-z,undefs")
        set_target_properties(Orvenna_Standalone PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL orvenna_adjust_plugin_targets_for_sanitizers)
endif()

if(ORVENNA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVENNA_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
    endif()

    # Coverage feedback from all the code the fuzzers reach; the fuzz targets link libFuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
