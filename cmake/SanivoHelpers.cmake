# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# Per-target settings shared by every target of the project (the hardening flags of
# SanivoHardening.cmake among them).

option(SANIVO_WERROR "Treat compiler warnings as errors" OFF)

# Public samples, copied into the repository by scripts/import-public-testdata.
set(SANIVO_PUBLIC_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/tests/data/public")

# Warnings, language level and the strict Qt string rules.
function(sanivo_target_defaults target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    sanivo_target_hardening(${target})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(SANIVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_USE_QSTRINGBUILDER
        QT_NO_URL_CAST_FROM_STRING
        QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
endfunction()

find_program(SANIVO_XVFB_RUN xvfb-run)

# sanivo_add_test(NAME name SOURCES ... [LIBS ...] [LABEL unit|qml|gui] [GUI] [ENV VAR=value ...])
#
# GUI tests run on their own Xvfb server when xvfb-run is installed, and on the
# offscreen platform with the software Qt Quick renderer otherwise. Every test
# gets private XDG folders below the build tree, so no test ever touches the
# configuration of the user running it.
function(sanivo_add_test)
    cmake_parse_arguments(T "GUI" "NAME;LABEL" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    sanivo_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        SANIVO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        SANIVO_PUBLIC_TESTDATA_DIR="${SANIVO_PUBLIC_TESTDATA_DIR}"
        SANIVO_BINARY_DIR="${PROJECT_BINARY_DIR}")

    if(T_GUI AND SANIVO_XVFB_RUN)
        add_test(NAME ${T_NAME}
                 COMMAND ${SANIVO_XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${T_NAME}>)
        set(platform "QT_QPA_PLATFORM=xcb")
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set(platform "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
    endif()

    set(home "${PROJECT_BINARY_DIR}/test-home/${T_NAME}")
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT 300
        ENVIRONMENT "LANG=C.UTF-8;LC_ALL=;LANGUAGE=;${platform};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;QT_QUICK_CONTROLS_STYLE=Fusion;${T_ENV}")
    file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache")
    file(MAKE_DIRECTORY "${home}/runtime")
    file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# Modules: libraries loaded with QLibrary when first used, so a start loads nothing of what they
# link. They lie at the same place relative to the programs in the build tree as once installed.
set(SANIVO_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/sanivo/modules")
file(RELATIVE_PATH SANIVO_MODULE_DIR_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${SANIVO_MODULE_INSTALL_DIR}")

# sanivo_add_module(NAME name SOURCES ... [LIBS ...])
function(sanivo_add_module)
    cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_library(${M_NAME} MODULE ${M_SOURCES})
    sanivo_target_defaults(${M_NAME})
    target_link_libraries(${M_NAME} PRIVATE ${M_LIBS})
    set_target_properties(${M_NAME} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${SANIVO_MODULE_INSTALL_DIR}")
    install(TARGETS ${M_NAME} LIBRARY DESTINATION "${SANIVO_MODULE_INSTALL_DIR}")
endfunction()

# The code that loads @p module: it finds it beside the program, and whatever links it is
# built with the module.
function(sanivo_module_loader target module)
    target_compile_definitions(${target} PRIVATE SANIVO_MODULE_DIR="${SANIVO_MODULE_DIR_FROM_BIN}")
    target_link_libraries(${target} PRIVATE Sanivo::Modules)
    add_dependencies(${target} ${module})
endfunction()
