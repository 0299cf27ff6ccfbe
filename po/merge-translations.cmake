# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# cmake -DMSGFMT=... -DMODE=desktop|xml -DTEMPLATE=... -DOUTPUT=... -DPO_DIR=... -P merge-translations.cmake
#
# Writes OUTPUT: TEMPLATE with the translations of every catalogue in PO_DIR
# merged in by msgfmt (a desktop file or an XML file with ITS rules).

foreach(var MSGFMT MODE TEMPLATE OUTPUT PO_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# msgfmt's bulk mode reads LINGUAS beside the catalogues; keep ours out of the
# source tree.
set(work "${OUTPUT}.po")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(GLOB po_files "${PO_DIR}/*.po")
set(linguas "")
foreach(po IN LISTS po_files)
    get_filename_component(lang "${po}" NAME_WE)
    file(COPY "${po}" DESTINATION "${work}")
    string(APPEND linguas "${lang}\n")
endforeach()
file(WRITE "${work}/LINGUAS" "${linguas}")

execute_process(
    COMMAND "${MSGFMT}" --${MODE} "--template=${TEMPLATE}" -d "${work}" -o "${OUTPUT}"
    RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${work}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msgfmt --${MODE} failed on ${TEMPLATE}")
endif()
