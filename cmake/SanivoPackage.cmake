# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# The Debian package (scripts/package): what `cmake --install` installs, under
# /usr, with the libraries it links found by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sanivo)
set(CPACK_PACKAGE_VERSION "${SANIVO_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Sanivo developers")
set(CPACK_PACKAGE_CONTACT "The Sanivo developers <developers@sanivo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps your health certificates and shows them as QR codes")
set(CPACK_PACKAGE_DESCRIPTION "Sanivo keeps health certificates on your own machine and shows each one as a
QR code that a checker can scan from the screen, with a detail sheet of
everything it says. It reads EU Digital COVID Certificates of vaccination,
test and recovery, SMART Health Cards and NZ COVID Passes.
Certificates come from files (text, PDF documents, pictures, wallet passes),
the clipboard or the camera. The package also holds sanivo-inspect, which
shows in a terminal what Sanivo would import from a file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped as dh_strip does, .comment and .note included.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/SanivoStrip.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/SanivoRepack.cmake")
set(CPACK_SANIVO_SOURCE_DATE_EPOCH "${SANIVO_SOURCE_DATE_EPOCH}")

# Loaded only at run time (QML modules, plugins, data), so dpkg-shlibdeps cannot
# see them: the "run" section of scripts/packages.txt, where "# recommends"
# marks what Sanivo starts without.
set(packages_list "${PROJECT_SOURCE_DIR}/scripts/packages.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${packages_list}")
file(STRINGS "${packages_list}" package_lines)
set(section "")
set(runtime_packages)
set(recommended_packages)
foreach(line IN LISTS package_lines)
    if(line MATCHES "^# section ([a-z]+)")
        set(section "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "run" AND line MATCHES "^([a-z0-9][a-z0-9.+-]+)")
        set(name "${CMAKE_MATCH_1}")
        if(line MATCHES "#[ ]*recommends")
            list(APPEND recommended_packages "${name}")
        else()
            list(APPEND runtime_packages "${name}")
        endif()
    endif()
endforeach()
list(JOIN runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN recommended_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
