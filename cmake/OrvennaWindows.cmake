# The Windows build, cross-compiled with mingw-w64 (see tools/build-windows.sh and
# cmake/MinGW-w64-x86_64.cmake): the VST3 only, the renderer, and the tests that run under Wine.
#
# Everything is linked statically, so the plug-in and the programs need only Windows's own DLLs:
# the C++ runtime, libgcc and winpthreads from the compiler, and the codec libraries from the
# prefix tools/build-mingw-deps.sh fills.

if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is cross-compiled with mingw-w64: use tools/build-windows.sh")
endif()

# The LV2 bundle's description is written by a helper program run after the build, which cannot
# run on the build machine here; the Standalone program is not shipped for Windows.
set(ORVENNA_PLUGIN_FORMATS VST3)

# No symbol tables in the shipped binaries of a Release build.
add_link_options(-static $<$<CONFIG:Release>:-s>)

# M_PI and its kin, which the C library on Windows declares only on request.
add_compile_definitions(_USE_MATH_DEFINES)

# The codec libraries as pkg-config's search found them, made fit for a static link: the import
# libraries it prefers (zlib comes as libz.dll.a and libz.a) swapped for the static ones beside them,
# read as one group since GNU ld reads each static library once, in order (libvorbisfile needs
# libvorbis, libpng needs zlib). The headers declare their functions as DLL imports unless told
# that the library is static.
get_target_property(orvenna_codec_libraries PkgConfig::ORVENNA_SYSTEM_CODECS INTERFACE_LINK_LIBRARIES)
list(TRANSFORM orvenna_codec_libraries REPLACE "\\.dll\\.a$" ".a")
list(JOIN orvenna_codec_libraries "," orvenna_codec_libraries)
set_target_properties(PkgConfig::ORVENNA_SYSTEM_CODECS PROPERTIES
    INTERFACE_LINK_LIBRARIES "$<LINK_GROUP:RESCAN,${orvenna_codec_libraries}>")
set_property(TARGET PkgConfig::ORVENNA_SYSTEM_CODECS APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)

# GoogleTest is built from Debian's sources (package googletest) for the target.
if(ORVENNA_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
