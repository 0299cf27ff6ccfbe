# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# Two builds of one commit give the same bytes, in whatever folder and at
# whatever time they run: every time stamp that reaches a built file is
# SANIVO_SOURCE_DATE_EPOCH (SOURCE_DATE_EPOCH where it is set, the last
# commit's time otherwise), and no build folder is written into a binary.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SANIVO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(
        COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE SANIVO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT SANIVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # A source tarball: its files carry the time it was made.
    file(TIMESTAMP "${PROJECT_SOURCE_DIR}/NEWS" SANIVO_SOURCE_DATE_EPOCH "%s" UTC)
endif()
message(STATUS "Source date: ${SANIVO_SOURCE_DATE_EPOCH}")

# The last map that fits wins: the build folder's, also where it lies inside the sources.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

# The resource compiler writes each file's time into the program unless told
# otherwise; it reads the time from its environment, which the build does not
# pass on, so it runs through a wrapper. A new time gives a new wrapper path,
# and so compiles every resource again.
get_target_property(sanivo_rcc Qt5::rcc IMPORTED_LOCATION)
if(sanivo_rcc AND NOT sanivo_rcc MATCHES "/sanivo-rcc/")
    set(wrapper "${PROJECT_BINARY_DIR}/sanivo-rcc/${SANIVO_SOURCE_DATE_EPOCH}/rcc")
    file(CONFIGURE OUTPUT "${wrapper}"
         CONTENT "#!/bin/sh\nSOURCE_DATE_EPOCH=@SANIVO_SOURCE_DATE_EPOCH@ exec \"@sanivo_rcc@\" \"$@\"\n" @ONLY)
    file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                        WORLD_EXECUTE)
    set_target_properties(Qt5::rcc PROPERTIES IMPORTED_LOCATION "${wrapper}")
endif()
