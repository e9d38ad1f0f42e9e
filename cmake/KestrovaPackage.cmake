# The Debian package of the release build (`make package`): what src/app installs, under /usr. Its Depends
# are the shared libraries the executable links (dpkg-shlibdeps) plus what the program loads at run time
# that no library names: Qt's QML modules, the X11 platform plugins, the interface font and libsecret.
include(GNUInstallDirs)

# Debian wants a native package's changelog and copyright in its doc folder, the changelog compressed.
string(TIMESTAMP kestrova_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
set(kestrova_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
file(WRITE ${kestrova_doc_dir}/changelog
  "kestrova (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- vond <kestrova@vond.com>  ${kestrova_changelog_date}\n")
find_program(KESTROVA_GZIP gzip REQUIRED)
execute_process(COMMAND ${KESTROVA_GZIP} -9 -n -c ${kestrova_doc_dir}/changelog
  OUTPUT_FILE ${kestrova_doc_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright ${kestrova_doc_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrova)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR vond)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vond <kestrova@vond.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch the health of this computer")
# The synopsis is the summary; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestrova watches the computer it runs on: a system-tray item with live
processor and memory figures, a dashboard of sections (processes, cores,
memory, network, drives, sensors, storage, startup items, benchmarks, alerts
and advice) and a floating panel. Whatever it removes goes to the Trash.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vond.com/kestrova")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-shapes, qml6-module-qtquick-window, qml6-module-qtquick-templates, \
qml6-module-qtquick-dialogs, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, \
qml6-module-qt-labs-folderlistmodel, qt6-qpa-plugins, fonts-roboto-unhinted, libsecret-1-0")
# What single features run when present: process files (lsof), stack samples (eu-stack or gdb), the
# fleet's discovery (avahi-daemon).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lsof, elfutils | gdb, avahi-daemon")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
