# What `cmake --install` puts in place and what `cpack` packs: the two programs, the desktop
# entry and its icon, the manual pages, the README, the user guide and the JSON report's layout,
# and the sample mod that the walkthrough copies; a Debian package.
include(GNUInstallDirs)

install(TARGETS zorvalith-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/zorvalith-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/zorvalith.txt docs/report-schema.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/sample-mod DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvalith)

if(ZORVALITH_DIALOG STREQUAL "qt")
  install(TARGETS zorvalith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/zorvalith.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES src/gui/zorvalith.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48)
    install(FILES src/gui/icons/zorvalith-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME zorvalith.png)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME zorvalith)
set(CPACK_PACKAGE_VENDOR "Zorvalith developers")
set(CPACK_PACKAGE_CONTACT "Zorvalith developers <zorvalith@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "renames game mod resources and rewrites the meshes and plugins that name them")
set(CPACK_PACKAGE_DESCRIPTION "Zorvalith works on one mod folder with the subfolders Textures, Icons, Meshes and Plugins. It renames and moves textures, icons and meshes while rewriting the names inside every NIF mesh and ESP/ESM plugin, reports which resources are used and by whom, deletes the unused ones and packs BSA archives. It comes as a dialog (zorvalith) and a command line program (zorvalith-cli).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the Qt, C++ and C libraries, as dpkg-shlibdeps finds them
include(CPack)
