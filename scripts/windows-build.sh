#!/usr/bin/env bash
# Cross-builds servicedesk for 64-bit Windows on Debian 12 with MinGW-w64: installs the toolchain and
# wine from Debian's packages, builds Qt and the libraries from Debian's source packages into a cache
# outside the clone (one prefix per library and version; rebuilt only when a version changes), then
# configures and builds the programs in build-win/, lays out the program folder dist-win/ and makes
# of it a zip and an installer beside it.
#
# Usage: scripts/windows-build.sh [--deps-only | --package-only]
#   --deps-only     the toolchain and the libraries only
#   --package-only  dist-win/, the zip and the installer from the programs already in build-win
#   SD_WIN_CACHE  the cache (default ~/.cache/servicedesk-windows)
#   SD_SOURCES    the folder with the sources Debian does not serve (default ../shared/sources)
#   SD_WIN_BUILD  the build folder (default build-win in the clone)
#   SD_WIN_DIST   the program folder to lay out (default dist-win in the clone); the zip and the
#                 installer go beside it
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${SD_WIN_CACHE:-$HOME/.cache/servicedesk-windows}
sources=$(realpath -m "${SD_SOURCES:-$repo/../shared/sources}")
target=x86_64-w64-mingw32
jobs=$(nproc)
build=$(realpath -m "${SD_WIN_BUILD:-$repo/build-win}")
dist=$(realpath -m "${SD_WIN_DIST:-$repo/dist-win}")
mode=all
case "${1:-}" in
    "") ;;
    --deps-only) mode=deps ;;
    --package-only) mode=package ;;
    *) echo "usage: scripts/windows-build.sh [--deps-only | --package-only]" >&2; exit 2 ;;
esac

mdbtools_tarball=mdbtools-1.0.0.tar.gz
mdbtools_sha256=f464cd9db3de6191e4e0bf358ea0080d857c90f21b912a878a5f509357d9ab12

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          wine wine64 wine32:i386 xvfb xauth autoconf automake libtool bison flex tcl perl python3
          gcc make cmake ninja-build pkg-config dpkg-dev bzip2 xz-utils nsis zip
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libssl-dev
          fontconfig fonts-dejavu-core fonts-wqy-microhei)  # the tests' font folder

declare -A prefix_of     # library name -> its prefix in the cache
declare -a prefixes=()   # every prefix, in build order
declare -a timings=()

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

die() {
    echo "windows-build: $*" >&2
    exit 1
}

log_step() { echo "== $*"; }

# --- Debian packages and sources -----------------------------------------------------------------

deb_src_list=/etc/apt/sources.list.d/servicedesk-deb-src.sources

# deb-src entries beside the binary ones, so that `apt-get source` works: the same archives, suites and
# keys as Debian's own list, which stays as it is.
add_deb_src() {
    [[ -f $deb_src_list ]] && return 0
    log_step "adding $deb_src_list"
    local binary=/etc/apt/sources.list.d/debian.sources
    if [[ -f $binary ]]; then
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb-src/ { next }
             /(^|\n)Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$binary"
    else
        cat <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi | $sudo tee "$deb_src_list" >/dev/null
}

# One `apt-get update` when something is missing: a package, the i386 lists (wine32 runs the NSIS
# installer, a 32-bit program) or the source lists.
install_packages() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    if (( ${#missing[@]} )) || ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        log_step "apt-get update"
        $sudo apt-get update -qq || die "apt-get update failed"
    fi
    if (( ${#missing[@]} )); then
        log_step "installing ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
            || die "apt-get install failed for: ${missing[*]}"
    fi
    apt-get source --print-uris qt6-base >/dev/null 2>&1 \
        || die "apt-get source finds no qt6-base: the deb-src entries ($deb_src_list) do not work"
}

declare -A source_version_of

# The versions `apt-get source` would fetch, from their .dsc names (no epoch), in one call.
read_source_versions() {
    local line name dsc
    while read -r line; do
        dsc=$(awk '{ print $2 }' <<<"$line")
        [[ $dsc == *.dsc ]] || continue
        name=${dsc%%_*}
        dsc=${dsc#*_}
        source_version_of[$name]=${dsc%.dsc}
    done < <(apt-get source --print-uris "$@" 2>/dev/null)
    for name in "$@"; do
        [[ -n ${source_version_of[$name]:-} ]] || die "no source package '$name' in the deb-src lists"
    done
}

# Unpacks Debian's source package PKG=VERSION (patches applied) into DIR.
fetch_source() {
    local pkg=$1 version=$2 dir=$3 downloads=$cache/downloads/$1-$2
    mkdir -p "$downloads"
    if [[ ! -f $downloads/.complete ]]; then
        # apt checks every file against the Sources index; a file it could not fetch stays missing.
        (cd "$downloads" && apt-get source --download-only -qq "$pkg=$version") >"$downloads/apt.log" 2>&1 || true
        [[ -f $downloads/${pkg}_$version.dsc ]] || die "$pkg: apt-get source fetched no .dsc (see $downloads/apt.log)"
        touch "$downloads/.complete"
    fi
    rm -rf "$dir"
    if dpkg-source --no-check -x "$downloads/${pkg}_$version.dsc" "$dir" >"$downloads/unpack.log" 2>&1; then
        # dpkg-source leaves a copy of the upstream tarball beside the folder.
        rm -f "$(dirname "$dir")/${pkg}_"*.orig.tar.*
    else
        # Debian's part of a source package is sometimes not served: fall back on the upstream tarball,
        # which apt has checked, and say so.
        local orig
        orig=$(ls "$downloads"/"${pkg}"_*.orig.tar.* 2>/dev/null | head -1)
        [[ -n $orig ]] || die "$pkg $version: the source package could not be fetched whole (see $downloads/apt.log)"
        echo "   warning: $pkg $version: Debian's packaging part was not served; building the upstream tarball $(basename "$orig") without Debian's patches" >&3
        mkdir -p "$dir"
        tar -xf "$orig" -C "$dir" --strip-components=1
    fi
}

# --- the cache ---------------------------------------------------------------------------------------

# Writes what the toolchain file reads: the prefixes built so far.
write_prefix_list() {
    {
        echo "# Written by scripts/windows-build.sh: the prefixes of the Windows libraries."
        echo "set(SD_WIN_PREFIXES"
        local p
        for p in "${prefixes[@]}"; do echo "    \"$p\""; done
        echo ")"
    } >"$cache/prefixes.cmake"
}

pkg_config_libdir() {
    local dirs=/usr/$target/lib/pkgconfig p
    for p in "${prefixes[@]}"; do dirs="$p/lib/pkgconfig:$dirs"; done
    echo "$dirs"
}

# build_library NAME VERSION STEP [DEPENDENCY...]: runs STEP in a fresh build folder unless the
# prefix's stamp names the same version and the same dependency prefixes. STEP sees $src (the
# unpacked source), $prefix and $version; its output goes to the library's log.
build_library() {
    local name=$1 version=$2 step=$3
    shift 3
    local prefix=$cache/$name-$version key="$name $version" dep
    for dep in "$@"; do key+=" ${prefix_of[$dep]:?$name needs $dep first}"; done
    prefix_of[$name]=$prefix
    if [[ -f $prefix/.stamp && "$(cat "$prefix/.stamp")" == "$key" ]]; then
        echo "   $name $version: cached"
        prefixes+=("$prefix")
        write_prefix_list
        return 0
    fi
    log_step "building $name $version"
    local log=$cache/logs/$name-$version.log start=$SECONDS
    mkdir -p "$cache/logs" "$cache/build"
    rm -rf "$prefix"
    src=$cache/build/$name-$version
    # Not in a condition: there bash would ignore errexit inside the step.
    local rc=0
    set +e
    (set -e; cross_env; "$step") 3>&2 >"$log" 2>&1
    rc=$?
    set -e
    if (( rc != 0 )); then
        tail -n 40 "$log" >&2
        die "$name $version failed in $step; the whole log: $log (build folder kept: $src)"
    fi
    [[ -d $src ]] && du -sh "$src" >>"$log"
    rm -rf "$src"
    echo "$key" >"$prefix/.stamp"
    prefixes+=("$prefix")
    write_prefix_list
    timings+=("$name $version: $((SECONDS - start)) s")
    echo "   $name $version: $((SECONDS - start)) s"
}

# from_debian NAME SOURCE-PACKAGE STEP [DEPENDENCY...]: build_library at the version apt would fetch.
from_debian() {
    build_library "$1" "${source_version_of[$2]}" "$3" "${@:4}"
}

cross_env() {
    export CC=$target-gcc-posix CXX=$target-g++-posix AR=$target-ar RANLIB=$target-ranlib
    export RC=$target-windres WINDRES=$target-windres STRIP=$target-strip
    export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH="" PKG_CONFIG_SYSROOT_DIR=""
    PKG_CONFIG_LIBDIR=$(pkg_config_libdir)
}

cmake_cross() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" -DSD_WIN_CACHE="$cache" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

# --- one step per library ---------------------------------------------------------------------------

step_openssl() {
    fetch_source openssl "$version" "$src"
    cd "$src"
    # Configure puts the prefix before the compiler names: x86_64-w64-mingw32-gcc-posix.
    env -u CC -u CXX -u AR -u RANLIB -u RC -u WINDRES CC=gcc-posix CXX=g++-posix \
        perl Configure mingw64 shared no-tests --cross-compile-prefix=$target- \
        --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl"
    make -j"$jobs" build_sw
    make install_sw
}

# An amalgamation with Debian's feature flags and OpenSSL as the crypto provider, built as a DLL.
step_sqlcipher() {
    fetch_source sqlcipher "$version" "$src"
    cd "$src"
    local openssl=${prefix_of[openssl]}
    local flags=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
                 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY
                 -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_MAX_SCHEMA_RETRY=25
                 -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_TEMP_STORE=2 -DSQLITE_THREADSAFE=1)
    # The amalgamation is generated by host tools (lemon, mkkeywordhash): a native configure.
    env -u CC -u CXX -u AR -u RANLIB -u PKG_CONFIG_LIBDIR \
        ./configure --enable-tempstore=yes --disable-tcl CFLAGS="${flags[*]}" LIBS=-lcrypto
    make sqlite3.c
    mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include/sqlcipher"
    $CC -shared "${flags[@]}" -I"$openssl/include" sqlite3.c -o "$prefix/bin/libsqlcipher-0.dll" \
        -Wl,--out-implib,"$prefix/lib/libsqlcipher.dll.a" -L"$openssl/lib" -lcrypto
    cp sqlite3.h sqlite3ext.h "$prefix/include/sqlcipher/"
    cat >"$prefix/lib/pkgconfig/sqlcipher.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLCipher
Description: SQLite with page encryption (OpenSSL)
Version: ${version%%-*}
Libs: -L\${libdir} -lsqlcipher
Cflags: -I\${includedir}/sqlcipher -DSQLITE_HAS_CODEC
EOF
}

# Only the client library.
step_libpq() {
    fetch_source postgresql-15 "$version" "$src"
    cd "$src"
    local openssl=${prefix_of[openssl]}
    ./configure --host=$target --prefix="$prefix" --without-readline --without-icu --without-zlib \
        --without-llvm --with-ssl=openssl CPPFLAGS="-I$openssl/include" LDFLAGS="-L$openssl/lib"
    local dir
    for dir in src/include src/common src/port src/interfaces/libpq; do make -C "$dir" -j"$jobs"; done
    make -C src/include install
    make -C src/interfaces/libpq install
}

step_minizip() {
    fetch_source minizip "$version" "$src"
    cd "$src"
    autoreconf -fi
    ./configure --host=$target --prefix="$prefix" --enable-shared --disable-static \
        CPPFLAGS="-I/usr/$target/include"
    # libtool makes a DLL only when told that nothing is left undefined.
    make -j"$jobs" LDFLAGS=-no-undefined
    make install
}

# As Debian builds it: the system minizip and OpenSSL's MD5.
step_libxlsxwriter() {
    fetch_source libxlsxwriter "$version" "$src"
    # Its finder reads zlib's version from beside minizip's headers, where only Debian's /usr/include has it.
    sed -i 's|${MINIZIP_INCLUDE_DIRS}/zlib.h|${ZLIB_INCLUDE_DIRS}/zlib.h|' "$src/cmake/FindMINIZIP.cmake"
    cmake_cross -S "$src" -B "$src/build" -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=ON -DUSE_OPENSSL_MD5=ON \
        -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DMINIZIP_ROOT="${prefix_of[minizip]}" -DOPENSSL_ROOT_DIR="${prefix_of[openssl]}"
    cmake --build "$src/build" -j"$jobs"
    cmake --install "$src/build"
}

step_qrencode() {
    fetch_source qrencode "$version" "$src"
    cd "$src"
    ./configure --host=$target --prefix="$prefix" --without-tools --enable-shared --disable-static
    make -j"$jobs"
    make install
}

# libmdb's iconv on Windows: the project's own (packaging/windows/iconv), as sd-iconv.dll with the
# import library configure looks for (-liconv).
iconv_dir=$repo/packaging/windows/iconv
step_iconv() {
    mkdir -p "$src" "$prefix/bin" "$prefix/lib" "$prefix/include"
    $CC -O2 -Wall -Wextra -shared "$iconv_dir/iconv.c" -o "$prefix/bin/sd-iconv.dll" \
        -Wl,--out-implib,"$prefix/lib/libiconv.dll.a"
    cp "$iconv_dir/iconv.h" "$prefix/include/"
}

# mdbtools is not served as a Debian source package: the release tarball from SD_SOURCES. With its
# own small glib and the iconv above.
step_libmdb() {
    mkdir -p "$src"
    tar -xzf "$sources/$mdbtools_tarball" -C "$src" --strip-components=1
    cd "$src"
    # configure puts libtool's -no-undefined into LDFLAGS on MinGW, where the compiler then fails every
    # link test, iconv's among them: it goes to make instead.
    sed -i 's/LDFLAGS="$LDFLAGS -no-undefined" //' configure.ac
    autoreconf -fi
    ./configure --host=$target --prefix="$prefix" --enable-shared --disable-static --disable-glib \
        --enable-iconv --disable-man --with-bash-completion-dir=no \
        CPPFLAGS="-I${prefix_of[iconv]}/include" LDFLAGS="-L${prefix_of[iconv]}/lib"
    grep -q 'MDBTOOLS_H_HAVE_ICONV_H 1' include/mdbtools.h || { echo "configure found no iconv in ${prefix_of[iconv]}"; exit 1; }
    make -C include -j"$jobs"
    make -C src/libmdb -j"$jobs" LDFLAGS="-L${prefix_of[iconv]}/lib -no-undefined"
    make -C include install
    make -C src/libmdb install
    make install-pkgconfigDATA
    [[ -f $prefix/bin/libmdb-3.dll ]] || { echo "libtool made no libmdb-3.dll"; exit 1; }
    # mdbtools.h includes <iconv.h>: beside it, so that libmdb's users need no other folder.
    cp "${prefix_of[iconv]}/include/iconv.h" "$prefix/include/"
}

check_mdbtools_tarball() {
    local file=$sources/$mdbtools_tarball
    [[ -f $file ]] || die "missing $file: put mdbtools 1.0.0's release tarball ($mdbtools_tarball, SHA-256 $mdbtools_sha256) there, or name its folder in SD_SOURCES"
    local sum
    sum=$(sha256sum "$file" | cut -d' ' -f1)
    [[ $sum == "$mdbtools_sha256" ]] || die "$file has SHA-256 $sum, expected $mdbtools_sha256: replace it with mdbtools 1.0.0's release tarball"
}

# qtbase only, with Debian's Qt of the same version as the host tools.
step_qtbase() {
    fetch_source qt6-base "$version" "$src"
    mkdir -p "$src/build"
    cd "$src/build"
    ../configure -prefix "$prefix" -xplatform win32-g++ -release -shared -nomake examples -nomake tests \
        -qt-host-path /usr -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent \
        -no-dbus -no-opengl -no-feature-vulkan -no-icu -no-zstd -no-feature-tabletevent \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" -DSD_WIN_CACHE="$cache" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
        -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    cmake --build . -j"$jobs"
    cmake --install .
}

# The .qm files do not depend on the platform: Debian's own.
step_qt_translations() {
    mkdir -p "$prefix/translations"
    cp /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qt_zh_CN.qm "$prefix/translations/"
}

# --- the program -------------------------------------------------------------------------------------

build_program() {
    log_step "building servicedesk in $build"
    local qt=${prefix_of[qtbase]}
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
        -DSD_WIN_CACHE="$cache" -DCMAKE_BUILD_TYPE=Release -DQt6_DIR="$qt/lib/cmake/Qt6" \
        || die "configuring $build failed"
    cmake --build "$build" -j"$jobs" || die "the programs did not build in $build (the first errors above)"
}

# --- the program folder, the zip and the installer --------------------------------------------------

gcc_runtime_dir=$(dirname "$($target-g++-posix -print-file-name=libstdc++-6.dll)")
wine_builtin_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/wine/x86_64-windows

# Every DLL a program or DLL of the folder imports is in the folder or one of Windows' own.
check_imports() {
    local file dll missing=()
    declare -A have=()
    while read -r file; do have[${file,,}]=1; done < <(find "$dist" -maxdepth 1 -iname '*.dll' -printf '%f\n')
    while read -r file; do
        while read -r dll; do
            dll=${dll,,}
            # api-ms-win-*: Windows' API sets, which the system resolves.
            [[ -n ${have[$dll]:-} || -f $wine_builtin_dir/$dll || $dll == api-ms-win-* ]] \
                || missing+=("${file#"$dist"/} needs $dll")
        done < <($target-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
    done < <(find "$dist" -iname '*.dll' -o -iname '*.exe')
    (( ${#missing[@]} == 0 )) || die "$dist is missing DLLs: ${missing[*]}"
}

# The licence files of a source tarball's top folder (LICENSE*, COPYING*, COPYRIGHT*, NOTICE*, any case;
# LICENSES/) into DIR.
licenses_from_tarball() {
    local tarball=$1 dir=$2 list
    list=$(tar -tf "$tarball" | grep -iE '^[^/]+/((LICEN[CS]E|COPYING|COPYRIGHT|NOTICE)[^/]*|LICENSES/[^/]+)$' || true)
    [[ -n $list ]] || return 0
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1 -T <(echo "$list")
}

# Each shipped library's licence from its source, and Debian's copyright file of each package.
collect_licenses() {
    local out=$dist/licenses name pkg downloads orig f
    for name in openssl:openssl sqlcipher:sqlcipher libpq:postgresql-15 minizip:minizip \
                libxlsxwriter:libxlsxwriter qrencode:qrencode qtbase:qt6-base; do
        pkg=${name#*:} name=${name%%:*}
        downloads=$cache/downloads/$pkg-${source_version_of[$pkg]}
        orig=""
        for f in "$downloads/${pkg}"_*.orig.tar.*; do
            [[ -f $f && $f != *.asc ]] && { orig=$f; break; }
        done
        [[ -n $orig ]] || die "no source of $pkg in $downloads for its licence"
        mkdir -p "$out/$name"
        licenses_from_tarball "$orig" "$out/$name"
        if ls "$downloads/${pkg}"_*.debian.tar.* >/dev/null 2>&1; then
            tar -xOf "$downloads/${pkg}"_*.debian.tar.* debian/copyright >"$out/$name/debian-copyright"
        fi
    done
    licenses_from_tarball "$sources/$mdbtools_tarball" "$out/libmdb"
    local doc
    for doc in gcc-mingw-w64-base:mingw-gcc-runtime mingw-w64-common:mingw-w64-runtime libz-mingw-w64:zlib \
               qt6-translations-l10n:qt6-translations; do
        mkdir -p "$out/${doc#*:}"
        cp "/usr/share/doc/${doc%%:*}/copyright" "$out/${doc#*:}/debian-copyright"
    done
    local empty
    empty=$(find "$out" -mindepth 1 -maxdepth 1 -type d -empty -printf '%f ')
    [[ -z $empty ]] || die "no licence found for: $empty"
}

lay_out_dist() {
    log_step "laying out $dist"
    [[ -f $build/CMakeCache.txt ]] || die "no build in $build: run scripts/windows-build.sh without --package-only"
    rm -rf "$dist"
    # The install rules of CMakeLists.txt: the programs, share/servicedesk (the delivered database and
    # picture, the guide) and, for a portable folder, database/, image/ and backup/.
    cmake --install "$build" --prefix "$dist" --component program >/dev/null || die "installing the programs into $dist failed"
    cmake --install "$build" --prefix "$dist" --component folder >/dev/null || die "installing the data folders into $dist failed"
    local f
    for f in servicedesk.exe dbcompact.exe; do [[ -f $dist/$f ]] || die "$build installed no $f"; done
    local qt=${prefix_of[qtbase]}
    cp "$qt"/bin/Qt6{Core,Gui,Widgets,PrintSupport}.dll "$dist/"
    mkdir -p "$dist/platforms" "$dist/styles" "$dist/imageformats" "$dist/translations"
    cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
    cp "$qt"/plugins/styles/*.dll "$dist/styles/"
    cp "$qt"/plugins/imageformats/q{jpeg,gif,ico}.dll "$dist/imageformats/"
    cp "${prefix_of[qt6-translations]}/translations/qtbase_zh_CN.qm" "$dist/translations/"
    local name
    for name in openssl sqlcipher libpq minizip libxlsxwriter qrencode iconv libmdb; do
        cp "${prefix_of[$name]}"/bin/*.dll "$dist/"
    done
    cp "$gcc_runtime_dir"/{libstdc++-6,libgcc_s_seh-1}.dll /usr/$target/lib/{libwinpthread-1,zlib1}.dll "$dist/"
    find "$dist" \( -iname '*.dll' -o -iname '*.exe' \) -exec $target-strip --strip-unneeded {} +
    check_imports
    collect_licenses
}

project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"
}

make_zip() {
    local zip=$1 top=$2 stage
    log_step "making $zip"
    stage=$(mktemp -d)
    ln -s "$dist" "$stage/$top"
    rm -f "$zip"
    (cd "$stage" && zip -qr9 "$zip" "$top") || die "zip failed"
    rm -rf "$stage"
}

# What the installer installs and its uninstaller removes: the folder without database/, image/ and
# backup/, which only a portable copy keeps beside the program.
write_installer_lists() {
    local install=$1 uninstall=$2 dir file rel
    : >"$install"
    : >"$uninstall"
    while read -r dir; do
        rel=${dir#.}
        rel=${rel#/}
        echo "SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\"" >>"$install"
        while read -r file; do
            echo "File \"$dist/$file\"" >>"$install"
            echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$uninstall"
        done < <(cd "$dist" && find "./$rel" -mindepth 1 -maxdepth 1 -type f -printf '%P\n' | sed "s|^|${rel:+$rel/}|" | sort)
    done < <(cd "$dist" && find . -type d ! -path './database*' ! -path './image*' ! -path './backup*' | sort)
    # Folders deepest first, each removed only when empty.
    (cd "$dist" && find . -mindepth 1 -type d ! -path './database*' ! -path './image*' ! -path './backup*' -printf '%P\n') \
        | sort -r | while read -r rel; do echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$uninstall"; done
}

make_installer() {
    local setup=$1 version=$2 lists
    log_step "making $setup"
    lists=$(mktemp -d)
    write_installer_lists "$lists/install.nsh" "$lists/uninstall.nsh"
    local icon=()
    [[ -f $build/servicedesk.ico ]] && icon=(-DICON="$build/servicedesk.ico")
    makensis -V2 -DVERSION="$version" -DINSTALL_FILES="$lists/install.nsh" -DUNINSTALL_FILES="$lists/uninstall.nsh" \
        -DOUTFILE="$setup" "${icon[@]}" "$repo/packaging/windows/installer.nsi" || die "makensis failed"
    rm -rf "$lists"
}

package() {
    local start=$SECONDS version out
    lay_out_dist
    version=$(project_version)
    out=$(dirname "$dist")
    make_zip "$out/servicedesk-$version-win64.zip" "servicedesk-$version-win64"
    make_installer "$out/servicedesk-$version-setup.exe" "$version"
    echo "$dist, servicedesk-$version-win64.zip and servicedesk-$version-setup.exe in $out ($((SECONDS - start)) s)"
}

# -------------------------------------------------------------------------------------------------------

main() {
    local start=$SECONDS
    add_deb_src
    install_packages
    check_mdbtools_tarball
    mkdir -p "$cache"
    read_source_versions openssl sqlcipher postgresql-15 minizip libxlsxwriter qrencode qt6-base
    from_debian openssl openssl step_openssl
    from_debian sqlcipher sqlcipher step_sqlcipher openssl
    from_debian libpq postgresql-15 step_libpq openssl
    from_debian minizip minizip step_minizip
    from_debian libxlsxwriter libxlsxwriter step_libxlsxwriter minizip openssl
    from_debian qrencode qrencode step_qrencode
    # The shim's version is its sources' hash, and libmdb's version holds it too: a change to the
    # shim rebuilds libmdb into a prefix of its own.
    local iconv_version
    iconv_version=sd-$(cat "$iconv_dir"/iconv.[ch] | sha256sum | cut -c1-12)
    build_library iconv "$iconv_version" step_iconv
    build_library libmdb "1.0.0-${mdbtools_sha256:0:12}+iconv-${iconv_version#sd-}" step_libmdb iconv
    from_debian qtbase qt6-base step_qtbase
    local translations
    translations=$(dpkg-query -W -f='${Version}' qt6-translations-l10n)
    build_library qt6-translations "$translations" step_qt_translations
    write_prefix_list
    echo "libraries ready in $cache ($((SECONDS - start)) s)"
    local t
    for t in "${timings[@]}"; do echo "   $t"; done
    [[ $mode == deps ]] && return 0
    [[ $mode == package ]] || build_program
    package
}

main
