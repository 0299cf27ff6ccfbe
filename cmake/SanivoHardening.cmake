# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# The hardening flags Debian builds its packages with (stack protector,
# _FORTIFY_SOURCE, format checks, -z relro, -z now), taken from dpkg-buildflags
# so the default build and the package get the same. Optimisation and debug
# flags stay with CMAKE_BUILD_TYPE. Each of the project's targets takes them
# through sanivo_target_hardening() (sanivo_target_defaults() calls it), so
# nothing else built in the tree (a benchmark's yardstick) gets them.

option(SANIVO_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(SANIVO_DPKG_BUILDFLAGS dpkg-buildflags)

if(SANIVO_HARDENING AND SANIVO_DPKG_BUILDFLAGS)
    set(hardening_flags)
    set(SANIVO_HARDENING_COMPILE_OPTIONS)
    set(SANIVO_HARDENING_LINK_OPTIONS)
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
                list(APPEND SANIVO_HARDENING_COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
            elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)|^-Wformat|^-Werror=format")
                list(APPEND SANIVO_HARDENING_COMPILE_OPTIONS "${flag}")
            elseif(kind STREQUAL "LDFLAGS" AND flag MATCHES "^-Wl,-z,")
                list(APPEND SANIVO_HARDENING_LINK_OPTIONS "${flag}")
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

function(sanivo_target_hardening target)
    target_compile_options(${target} PRIVATE ${SANIVO_HARDENING_COMPILE_OPTIONS})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "OBJECT_LIBRARY" AND NOT type STREQUAL "STATIC_LIBRARY")
        target_link_options(${target} PRIVATE ${SANIVO_HARDENING_LINK_OPTIONS})
    endif()
endfunction()
