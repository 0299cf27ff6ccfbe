# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# The hardening flags Debian builds its packages with (stack protector,
# _FORTIFY_SOURCE, format checks, -z relro, -z now), taken from dpkg-buildflags
# so the default build and the package get the same. Optimisation and debug
# flags stay with CMAKE_BUILD_TYPE.

option(SANIVO_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(SANIVO_DPKG_BUILDFLAGS dpkg-buildflags)

if(SANIVO_HARDENING AND SANIVO_DPKG_BUILDFLAGS)
    set(hardening_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${SANIVO_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags
            OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
        endif()
        separate_arguments(flags UNIX_COMMAND "${flags}")
        foreach(flag IN LISTS flags)
            if(flag MATCHES "^-D_FORTIFY_SOURCE")
                # glibc warns without optimisation, and -Werror makes that fatal.
                add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
            elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)|^-Wformat|^-Werror=format")
                add_compile_options("${flag}")
            elseif(kind STREQUAL "LDFLAGS" AND flag MATCHES "^-Wl,-z,")
                add_link_options("${flag}")
            else()
                continue()
            endif()
            list(APPEND hardening_flags "${flag}")
        endforeach()
    endforeach()
    message(STATUS "Hardening: ${hardening_flags}")
elseif(SANIVO_HARDENING)
    message(STATUS "Hardening: dpkg-buildflags not found (install dpkg-dev), building without")
endif()
