# The LV2 bundle: a build step that corrects the generated description, and its installation.
#
# JUCE's LV2 helper writes dsp.ttl and manifest.ttl after Orvenna_LV2 links. JUCE 7's helper gives
# the scale points of choice parameters normalised values while their ranges are plain, so hosts that
# offer the enumeration select the wrong entry. orvenna_lv2_ttl_fix (tools/lv2/Lv2TtlFix.cpp) runs
# right after the helper and rewrites those values from our parameter table; where the framework
# already writes plain values it leaves the file untouched.
#
# Include this after juce_add_plugin: post-build commands run in the order they were added, so the
# fix must be added after JUCE's own.

add_executable(orvenna_lv2_ttl_fix "${PROJECT_SOURCE_DIR}/tools/lv2/Lv2TtlFix.cpp")
target_link_libraries(orvenna_lv2_ttl_fix PRIVATE orvenna_parameter_table)
target_compile_options(orvenna_lv2_ttl_fix PRIVATE ${ORVENNA_WARNING_FLAGS})

add_dependencies(Orvenna_LV2 orvenna_lv2_ttl_fix)
add_custom_command(TARGET Orvenna_LV2 POST_BUILD
    COMMAND orvenna_lv2_ttl_fix "$<TARGET_FILE_DIR:Orvenna_LV2>/dsp.ttl"
    VERBATIM)

# Installs the bundle for the current user: cmake --install build --component lv2
set(ORVENNA_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Folder the LV2 bundle is installed into")
install(DIRECTORY "$<TARGET_FILE_DIR:Orvenna_LV2>"
    DESTINATION "${ORVENNA_LV2_INSTALL_DIR}"
    COMPONENT lv2
    USE_SOURCE_PERMISSIONS)
