# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# SANIVO_VERSION: the project version, with git's description added for builds
# between releases, so that each newer build is an upgrade to apt. Releases are
# tagged v<project version>.
#   at the tag v23.03.70:          23.03.70
#   5 commits after that tag:      23.03.70+git5.g1a2b3c4
#   before the tag exists:         23.03.70~git155.g1a2b3c4 (sorts before the release)
# Outside a git checkout (a source tarball) it is the project version alone.
# A Debian source package's build gives its own version (SANIVO_PACKAGE_VERSION).

set(SANIVO_PACKAGE_VERSION "" CACHE STRING "Version to build instead of the one git describes")
set(SANIVO_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(SANIVO_PACKAGE_VERSION)
    set(SANIVO_VERSION "${SANIVO_PACKAGE_VERSION}")
elseif(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(
        COMMAND "${GIT_EXECUTABLE}" describe --tags --long --match "v${PROJECT_VERSION}" --abbrev=7
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        RESULT_VARIABLE described)
    execute_process(
        COMMAND "${GIT_EXECUTABLE}" rev-parse --short=7 HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        RESULT_VARIABLE parsed)
    if(described EQUAL 0 AND description MATCHES "-([0-9]+)-g([0-9a-f]+)$")
        if(NOT CMAKE_MATCH_1 EQUAL 0)
            set(SANIVO_VERSION "${PROJECT_VERSION}+git${CMAKE_MATCH_1}.g${CMAKE_MATCH_2}")
        endif()
    elseif(parsed EQUAL 0)
        execute_process(
            COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(SANIVO_VERSION "${PROJECT_VERSION}~git${count}.g${head}")
    endif()
    # Configure again when a commit or checkout moves HEAD.
    foreach(path HEAD logs/HEAD)
        execute_process(
            COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path ${path}
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE git_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        get_filename_component(git_file "${git_file}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
        if(EXISTS "${git_file}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_file}")
        endif()
    endforeach()
endif()
message(STATUS "Sanivo version: ${SANIVO_VERSION}")
