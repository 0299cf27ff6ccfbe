# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# cmake -DXGETTEXT=... -DSOURCE_DIR=... -DPOT=... -DVERSION=... -P extract-messages.cmake
#
# Collects the texts of the C++ and QML sources (tests excluded) and of the
# desktop integration files of data/, and rewrites
# the template only when more than its creation date has changed.

foreach(var XGETTEXT SOURCE_DIR POT VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(GLOB_RECURSE cpp_files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
    "${SOURCE_DIR}/lib/*.cpp" "${SOURCE_DIR}/lib/*.h" "${SOURCE_DIR}/lib/*_data.inc"
    "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h")
file(GLOB_RECURSE qml_files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/ui/*.qml" "${SOURCE_DIR}/lib/*.qml")
foreach(list cpp_files qml_files)
    list(FILTER ${list} EXCLUDE REGEX "(^|/)tests?/")
    list(SORT ${list})
endforeach()

set(common
    --from-code=UTF-8
    --no-wrap
    -k
    --keyword=i18n:1
    --keyword=i18nc:1c,2
    --keyword=i18np:1,2
    --keyword=I18NC_NOOP:1c,2
    --add-comments=i18n
    --package-name=sanivo
    --package-version=${VERSION}
    --msgid-bugs-address=developers@sanivo.org
    --sort-by-file)

set(fresh "${POT}.new")
file(REMOVE "${fresh}")
execute_process(
    COMMAND "${XGETTEXT}" ${common} --force-po -C -o "${fresh}" ${cpp_files}
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "xgettext failed on the C++ sources")
endif()
if(qml_files)
    execute_process(
        COMMAND "${XGETTEXT}" ${common} -L JavaScript -j -o "${fresh}" ${qml_files}
        WORKING_DIRECTORY "${SOURCE_DIR}"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "xgettext failed on the QML sources")
    endif()
endif()

# The desktop file, the metainfo and the MIME type: their own keywords (desktop
# files) and ITS rules (XML), found from the file names.
file(GLOB data_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/data/*.desktop.in" "${SOURCE_DIR}/data/*.xml.in")
if(data_files)
    list(SORT data_files)
    execute_process(
        COMMAND "${XGETTEXT}" --from-code=UTF-8 --no-wrap --package-name=sanivo --package-version=${VERSION}
                --msgid-bugs-address=developers@sanivo.org --sort-by-file -j -o "${fresh}" ${data_files}
        WORKING_DIRECTORY "${SOURCE_DIR}"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "xgettext failed on the files of data/")
    endif()
endif()

file(READ "${fresh}" text)
string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
string(REPLACE "Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;"
               "Plural-Forms: nplurals=2; plural=(n != 1);" text "${text}")
if(NOT text MATCHES "Plural-Forms:")
    string(REPLACE "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                   "\"Content-Transfer-Encoding: 8bit\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                   text "${text}")
endif()
string(REPLACE "# SOME DESCRIPTIVE TITLE." "# Translatable texts of Sanivo." text "${text}")
string(REPLACE "# Copyright (C) YEAR THE PACKAGE'S COPYRIGHT HOLDER\n" "" text "${text}")
string(REPLACE "# This file is distributed under the same license as the sanivo package."
               "# This file is distributed under the same license as Sanivo." text "${text}")
file(REMOVE "${fresh}")

set(old "")
if(EXISTS "${POT}")
    file(READ "${POT}" old)
endif()
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" old_cmp "${old}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" new_cmp "${text}")
if(old_cmp STREQUAL new_cmp)
    message(STATUS "po/sanivo.pot is up to date")
else()
    file(WRITE "${POT}" "${text}")
    message(STATUS "po/sanivo.pot refreshed")
endif()
