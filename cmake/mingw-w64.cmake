# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads). The libraries come from
# the cache scripts/windows-build.sh fills: SD_WIN_CACHE (-D or environment), by default
# ~/.cache/servicedesk-windows, whose prefixes.cmake lists one prefix per library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SD_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SD_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SD_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${SD_MINGW_TARGET}-windres)

if(NOT SD_WIN_CACHE)
    if(DEFINED ENV{SD_WIN_CACHE})
        set(SD_WIN_CACHE "$ENV{SD_WIN_CACHE}")
    else()
        set(SD_WIN_CACHE "$ENV{HOME}/.cache/servicedesk-windows")
    endif()
endif()
set(SD_WIN_PREFIXES "")
if(EXISTS "${SD_WIN_CACHE}/prefixes.cmake")
    include("${SD_WIN_CACHE}/prefixes.cmake")
endif()
# try_compile projects read this file again: hand them the same cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SD_WIN_CACHE)

set(CMAKE_FIND_ROOT_PATH /usr/${SD_MINGW_TARGET} ${SD_WIN_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${SD_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows libraries only; their .pc files name absolute paths in the cache.
set(_sd_pc_dirs /usr/${SD_MINGW_TARGET}/lib/pkgconfig)
foreach(_sd_prefix IN LISTS SD_WIN_PREFIXES)
    list(PREPEND _sd_pc_dirs ${_sd_prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _sd_pc_dirs "${_sd_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_sd_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's tools (moc, rcc, uic) are the host's Qt of the same version.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# Build-time tools and tests run through wine.
find_program(SD_WINE wine)
if(SD_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SD_WINE})
endif()
