# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# CPack post-build script: packs each Debian package again with dpkg-deb,
# every file dated CPACK_SANIVO_SOURCE_DATE_EPOCH, owned by root and in sorted
# order, as Debian's own packages are. CPack writes the build's own times.

find_program(SANIVO_DPKG_DEB dpkg-deb REQUIRED)
find_program(SANIVO_FIND find REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${SANIVO_DPKG_DEB}" --raw-extract "${deb}" "${tree}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
    endif()
    execute_process(COMMAND "${SANIVO_FIND}" "${tree}" -exec touch -h -d "@${CPACK_SANIVO_SOURCE_DATE_EPOCH}" {} +
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not date the files of ${deb}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_SANIVO_SOURCE_DATE_EPOCH}
                "${SANIVO_DPKG_DEB}" --root-owner-group -Zxz --build "${tree}" "${deb}"
        OUTPUT_QUIET RESULT_VARIABLE rc)
    file(REMOVE_RECURSE "${tree}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not pack ${deb}")
    endif()
endforeach()
