# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads variant, which the
# framework's std::thread use needs). Used by tools/build-windows.sh and tools/build-mingw-deps.sh.
#
# ORVENNA_MINGW_PREFIX (cache variable or environment variable) names the folder the static codec
# libraries were installed into; their pkg-config files are searched there only.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVENNA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVENNA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVENNA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVENNA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ORVENNA_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVENNA_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ORVENNA_MINGW_PREFIX AND DEFINED ENV{ORVENNA_MINGW_PREFIX})
    set(ORVENNA_MINGW_PREFIX "$ENV{ORVENNA_MINGW_PREFIX}")
endif()
set(ORVENNA_MINGW_PREFIX "${ORVENNA_MINGW_PREFIX}" CACHE PATH "Folder holding the static mingw-w64 codec libraries")
# try_compile projects configure with this file again and need to see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVENNA_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH "/usr/${ORVENNA_MINGW_TRIPLET}")
if(ORVENNA_MINGW_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${ORVENNA_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static archives before import libraries: the programs and the plug-in must need no DLL of ours
# (zlib, for one, comes as both libz.a and libz.dll.a).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .lib .dll.a)

# pkg-config sees only the Windows libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${ORVENNA_MINGW_PREFIX}/lib/pkgconfig:${ORVENNA_MINGW_PREFIX}/share/pkgconfig:/usr/${ORVENNA_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest runs the cross-built test programs under Wine, in the prefix WINEPREFIX names
# (tools/windows-tests.sh creates a fresh one).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
