# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# CPack pre-build script: strips every ELF file of the package as dh_strip does
# (all symbols, .comment and .note), which CPACK_STRIP_FILES leaves in.

find_program(SANIVO_STRIP NAMES strip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(
            COMMAND "${SANIVO_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "strip failed on ${file}")
        endif()
    endif()
endforeach()
