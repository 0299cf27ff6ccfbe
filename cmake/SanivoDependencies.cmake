# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later

# Every outside dependency is looked up here, once; a missing one stops
# configuration with the Debian package that provides it.

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config not found: install the Debian package 'pkg-config'")
endif()

macro(sanivo_require package debian)
    find_package(${package} ${ARGN} QUIET)
    if(NOT ${package}_FOUND)
        message(FATAL_ERROR "${package} not found: install the Debian package(s) '${debian}'")
    endif()
endmacro()

macro(sanivo_require_pkgconfig prefix module debian)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    if(NOT ${prefix}_FOUND)
        message(FATAL_ERROR "${module} not found: install the Debian package '${debian}'")
    endif()
endmacro()

macro(sanivo_require_qt component debian)
    find_package(Qt5${component} 5.15 QUIET)
    if(NOT Qt5${component}_FOUND)
        message(FATAL_ERROR "Qt5 ${component} not found: install the Debian package '${debian}'")
    endif()
endmacro()

sanivo_require_qt(Core qtbase5-dev)
sanivo_require_qt(Gui qtbase5-dev)
sanivo_require_qt(Widgets qtbase5-dev)
sanivo_require_qt(PrintSupport qtbase5-dev)
sanivo_require_qt(Concurrent qtbase5-dev)
sanivo_require_qt(Network qtbase5-dev)
sanivo_require_qt(DBus qtbase5-dev)
sanivo_require_qt(Test qtbase5-dev)
sanivo_require_qt(Qml qtdeclarative5-dev)
sanivo_require_qt(Quick qtdeclarative5-dev)
sanivo_require_qt(QuickTest qtdeclarative5-dev)
sanivo_require_qt(QuickControls2 qtquickcontrols2-5-dev)
sanivo_require(Qt5QuickCompiler "qtdeclarative5-dev qtdeclarative5-dev-tools")
sanivo_require_qt(Multimedia qtmultimedia5-dev)
sanivo_require_qt(Svg libqt5svg5-dev)

sanivo_require(OpenSSL libssl-dev 3.0)
sanivo_require(ZLIB zlib1g-dev)
sanivo_require(ZXing libzxing-dev)
# QuaZip 1.x; PkgConfig::QUAZIP is the target everything links.
sanivo_require_pkgconfig(QUAZIP quazip1-qt5 libquazip1-qt5-dev)
sanivo_require_pkgconfig(POPPLER_QT5 poppler-qt5 libpoppler-qt5-dev)
sanivo_require_pkgconfig(QRENCODE libqrencode libqrencode-dev)

find_package(Gettext QUIET)
find_program(SANIVO_MSGFMT msgfmt)
find_program(SANIVO_XGETTEXT xgettext)
if(NOT SANIVO_MSGFMT OR NOT SANIVO_XGETTEXT)
    message(FATAL_ERROR "msgfmt/xgettext not found: install the Debian package 'gettext'")
endif()

if(SANIVO_BUILD_TESTS)
    sanivo_require(GTest libgtest-dev)
endif()
if(SANIVO_BUILD_BENCHMARKS)
    sanivo_require(benchmark libbenchmark-dev)
endif()
