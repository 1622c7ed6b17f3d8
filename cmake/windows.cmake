# What the Windows cross build adds around the programs: build-time tools and tests run under wine,
# and the programs get an icon, version information and no console window.
#
# Wine passes no QT_* variable on to the program: WINEQT_<x> reaches it as QT_<x>.

# The folders of the DLLs the programs load: the cache's libraries and the MinGW runtime.
set(SD_WIN_DLL_DIRS "")
foreach(prefix IN LISTS SD_WIN_PREFIXES)
    if(IS_DIRECTORY ${prefix}/bin)
        list(APPEND SD_WIN_DLL_DIRS ${prefix}/bin)
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE _sd_libstdcxx
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_sd_gcc_dir "${_sd_libstdcxx}" DIRECTORY)
list(APPEND SD_WIN_DLL_DIRS ${_sd_gcc_dir} /usr/${SD_MINGW_TARGET}/lib)
# The offscreen platform on Windows draws with the fonts of one folder only. The tests get a folder of
# the faces fontconfig gives the Linux run for the windows' 宋体 (a Latin face, with a Chinese one for
# what it lacks): a window sized to its text then comes out the same to the pixel on both systems.
set(SD_WIN_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts CACHE PATH "fonts for the offscreen platform under wine")
if(SD_WIN_TEST_FONTS STREQUAL "${CMAKE_BINARY_DIR}/test-fonts")
    find_program(SD_FC_MATCH fc-match REQUIRED)
    file(MAKE_DIRECTORY ${SD_WIN_TEST_FONTS})
    foreach(pattern "宋体" "宋体:bold" "宋体:lang=zh-cn" "宋体:lang=zh-cn:bold")
        execute_process(COMMAND ${SD_FC_MATCH} -f "%{file}" "${pattern}" OUTPUT_VARIABLE _sd_font
                        RESULT_VARIABLE _sd_fc_result)
        if(NOT _sd_fc_result EQUAL 0 OR NOT EXISTS "${_sd_font}")
            message(FATAL_ERROR "fc-match finds no font for ${pattern}: install fonts-dejavu-core and fonts-wqy-microhei")
        endif()
        get_filename_component(_sd_font_name "${_sd_font}" NAME)
        file(CREATE_LINK "${_sd_font}" "${SD_WIN_TEST_FONTS}/${_sd_font_name}" SYMBOLIC)
    endforeach()
endif()

# WINEPATH separates with ';', which CMake lists take for theirs.
string(JOIN "$<SEMICOLON>" _sd_winepath_genex ${SD_WIN_DLL_DIRS})
string(JOIN "\\;" _sd_winepath_escaped ${SD_WIN_DLL_DIRS})

# `cmake -E env` arguments for a build-time tool run through the emulator.
set(SD_WIN_TOOL_ENV "WINEPATH=${_sd_winepath_genex}" WINEQT_QPA_PLATFORM=offscreen
                    "WINEQT_QPA_FONTDIR=Z:${SD_WIN_TEST_FONTS}" WINEDEBUG=-all)
# The ENVIRONMENT of a test under wine; Qt Test writes nothing into a pipe without the last one.
set(SD_WIN_TEST_ENV "WINEPATH=${_sd_winepath_escaped}" WINEQT_QPA_PLATFORM=offscreen
                    "WINEQT_QPA_FONTDIR=Z:${SD_WIN_TEST_FONTS}" WINEQT_FORCE_STDERR_LOGGING=1 WINEDEBUG=-all)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SD_WIN_PACKAGING ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows)

# sd_windows_program(TARGET DESCRIPTION ICON-PNG...): the .ico made from the PNGs, a resource with it
# and the version, and the GUI subsystem.
function(sd_windows_program target description)
    set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
    add_custom_command(OUTPUT ${ico}
                       COMMAND ${Python3_EXECUTABLE} ${SD_WIN_PACKAGING}/make-ico.py ${ico} ${ARGN}
                       DEPENDS ${ARGN} ${SD_WIN_PACKAGING}/make-ico.py VERBATIM)
    set(SD_RC_ICON ${ico})
    set(SD_RC_DESCRIPTION "${description}")
    set(SD_RC_NAME ${target})
    set(SD_RC_FILE ${target}.exe)
    set(SD_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${SD_WIN_PACKAGING}/program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
    target_sources(${target} PRIVATE ${rc})
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

# The programs and test programs of the build folder find Qt's Chinese texts beside them, as in the
# program folder.
foreach(prefix IN LISTS SD_WIN_PREFIXES)
    if(EXISTS ${prefix}/translations/qtbase_zh_CN.qm)
        file(COPY ${prefix}/translations/qtbase_zh_CN.qm DESTINATION ${CMAKE_BINARY_DIR}/translations)
        file(COPY ${prefix}/translations/qtbase_zh_CN.qm DESTINATION ${CMAKE_BINARY_DIR}/tests/translations)
    endif()
endforeach()
