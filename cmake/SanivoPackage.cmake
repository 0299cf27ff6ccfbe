# The Debian package (scripts/package): what `cmake --install` installs, under
# /usr, with the libraries it links found by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sanivo)
set(CPACK_PACKAGE_VENDOR "The Sanivo developers")
set(CPACK_PACKAGE_CONTACT "The Sanivo developers <developers@sanivo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps your health certificates and shows them as QR codes")
set(CPACK_PACKAGE_DESCRIPTION "Sanivo keeps vaccination, test and recovery certificates (EU Digital COVID
Certificates) on your own machine and shows each one as a QR code that a
checker can scan from the screen, with a detail sheet. Certificates come
from files (text, PDF, pictures, wallet passes), the clipboard or the camera.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# Loaded only at run time (QML modules, plugins, data), so dpkg-shlibdeps cannot
# see them: the "run" section of scripts/packages.txt.
set(packages_list "${PROJECT_SOURCE_DIR}/scripts/packages.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${packages_list}")
file(STRINGS "${packages_list}" package_lines)
set(section "")
set(runtime_packages)
foreach(line IN LISTS package_lines)
    if(line MATCHES "^# section ([a-z]+)")
        set(section "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "run" AND line MATCHES "^([a-z0-9][a-z0-9.+-]+)")
        list(APPEND runtime_packages "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(JOIN runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
