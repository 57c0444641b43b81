#!/usr/bin/env bash
# Builds the codec libraries the framework needs on Windows (libpng, libjpeg, libFLAC, libogg,
# libvorbis) as static mingw-w64 libraries from Debian's own source packages, once, into a cache
# folder that later builds reuse. Debian ships them for Linux only; zlib comes from
# libz-mingw-w64-dev.
#
# The cache folder is $ORVENNA_MINGW_DEPS, by default ~/.cache/orvenna-mingw; the libraries are
# installed into its prefix/ folder, which the script prints as its last line. Delete the folder to
# build them again.
#
# The sources come through `apt-get source` with a private deb-src list of this machine's Debian
# suite and private package lists: the system's apt configuration is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

deps_dir="${ORVENNA_MINGW_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/orvenna-mingw}"
prefix="$deps_dir/prefix"
stamp="$prefix/orvenna-deps.txt"
packages=(libpng1.6 libjpeg-turbo flac libogg libvorbis)

if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# shellcheck source=/dev/null
. /etc/os-release
suite="${VERSION_CODENAME:?no Debian suite in /etc/os-release}"
mirror="${ORVENNA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

work="$deps_dir/work"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"

# The point releases carry the security fixes too; the security archive's sources are left out
# because not every mirror serves them.
cat > "$work/apt/sources.list" <<EOF
deb-src $mirror $suite main
deb-src $mirror $suite-updates main
EOF
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=root"
    -q)
apt-get "${apt_options[@]}" update >/dev/null
(cd "$work/src" && apt-get "${apt_options[@]}" source "${packages[@]}" >/dev/null)

source_of() {
    find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

toolchain="$checkout/cmake/MinGW-w64-x86_64.cmake"
zlib_options=(
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
    -DZLIB_LIBRARY_RELEASE=/usr/x86_64-w64-mingw32/lib/libz.a)

# build_static <source folder> <cmake options...>
build_static() {
    local source="$1"
    shift
    local build="$work/build-$(basename "$source")"
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVENNA_MINGW_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 \
        || { cat "$build.log" >&2; return 1; }
    nice -n 19 cmake --build "$build" -j2 >>"$build.log" 2>&1 \
        && cmake --install "$build" >>"$build.log" 2>&1 \
        || { tail -n 40 "$build.log" >&2; return 1; }
}

build_static "$(source_of libpng1.6)" "${zlib_options[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

# No SIMD: that would need the nasm assembler, and decoding a few images is no hot path here.
jpeg_source=$(source_of libjpeg-turbo)
build_static "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# The framework reads the library with JPEG_INTERNALS set, which includes jpegint.h.
cp "$jpeg_source/jpegint.h" "$prefix/include/"
# The framework includes jpeglib.h inside a namespace of its own, after windows.h, and then names
# that namespace's boolean. jconfig.h leaves its typedef out once rpcndr.h has declared the same
# type globally; keep it unconditional (it is the same unsigned char, so the library's interface
# does not change).
sed -i '/#ifndef __RPCNDR_H__/,/#endif/{/#ifndef __RPCNDR_H__/d;/#endif/d}' "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"

build_static "$(source_of libogg)" -DINSTALL_DOCS=OFF
build_static "$(source_of libvorbis)"
build_static "$(source_of flac)" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

for package in "${packages[@]}"; do
    basename "$(source_of "$package")"
done > "$stamp"
rm -rf "$work"
echo "$prefix"
