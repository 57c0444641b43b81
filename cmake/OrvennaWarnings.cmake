# Strict warnings for our own sources only: JUCE's module sources are compiled into the same
# targets, and their warnings are not ours to fix.
set(ORVENNA_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)
if(ORVENNA_WARNINGS_AS_ERRORS)
    list(APPEND ORVENNA_WARNING_FLAGS -Werror)
endif()

# Adds sources to a target and gives them our warning flags.
function(orvenna_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set(absolute_sources "")
    foreach(source IN LISTS ARGN)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND absolute_sources "${absolute}")
    endforeach()
    set_source_files_properties(${absolute_sources} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${ORVENNA_WARNING_FLAGS}")
endfunction()
