# Our code is built in layers, one library per folder, each linked only by what sits above it:
#
#   parameter_table  <  parameters  <  dsp  <  presets  <  plugin  <  ui  <  editor  <  tools
#
# A layer sees only its own folder and those of the layers it links: each layer has an include root
# holding a link to its own folder alone, so an include against the direction does not compile.
#
# JUCE's modules are compiled once, into the plug-in's shared-code target (Orvenna). Our layers
# compile against the same JUCE configuration (orvenna_juce) and take the modules from there; the
# plug-in formats link our layers on top of the shared code.

add_library(orvenna_juce INTERFACE)
target_include_directories(orvenna_juce INTERFACE $<TARGET_PROPERTY:Orvenna,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvenna_juce INTERFACE $<TARGET_PROPERTY:Orvenna,COMPILE_DEFINITIONS>)
target_link_libraries(orvenna_juce INTERFACE Orvenna)

# orvenna_add_layer(<name> FOLDER <folder> SOURCES <files...> [USES <layers...>] [NO_JUCE])
# Adds the static library orvenna_<name> over the folder, with our warnings for its sources.
function(orvenna_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "NO_JUCE" "FOLDER" "SOURCES;USES")
    set(target orvenna_${name})
    add_library(${target} STATIC ${layer_SOURCES})

    set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${layer_FOLDER}" "${root}/${layer_FOLDER}" SYMBOLIC)
    target_include_directories(${target} PUBLIC "${root}")

    foreach(used IN LISTS layer_USES)
        target_link_libraries(${target} PUBLIC orvenna_${used})
    endforeach()
    if(NOT layer_NO_JUCE)
        target_link_libraries(${target} PUBLIC orvenna_juce)
    endif()
    target_compile_options(${target} PRIVATE ${ORVENNA_WARNING_FLAGS})
endfunction()

# orvenna_add_host_copy(<name>): the layer's sources compiled once more, against the JUCE build of
# the test programs that host the built plug-in (JUCE with plug-in hosting), as orvenna_host_<name>.
# They read their expectations (parameter table, factory presets) from the very same sources.
function(orvenna_add_host_copy name)
    cmake_parse_arguments(PARSE_ARGV 1 copy "" "" "USES")
    get_target_property(sources orvenna_${name} SOURCES)
    get_target_property(source_dir orvenna_${name} SOURCE_DIR)
    list(TRANSFORM sources PREPEND "${source_dir}/")
    add_library(orvenna_host_${name} STATIC ${sources})
    target_include_directories(orvenna_host_${name} PUBLIC "${CMAKE_BINARY_DIR}/include-roots/${name}")
    foreach(used IN LISTS copy_USES)
        target_link_libraries(orvenna_host_${name} PUBLIC ${used})
    endforeach()
    target_compile_options(orvenna_host_${name} PRIVATE ${ORVENNA_WARNING_FLAGS})
endfunction()
