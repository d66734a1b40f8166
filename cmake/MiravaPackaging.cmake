# A system install is a desktop install: the program, its QML modules and backend (each
# deliverable installs its own), a desktop entry that handles mirava:// addresses, and the
# icon in the XDG folders. `cpack -G DEB` makes a Debian package of the same tree.

# The entry names the installed program by its final path, known only at install time
# (`cmake --install --prefix` may choose another prefix than the configured one).
install(CODE "
  set(MIRAVA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/shell/desktop/mirava.desktop.in\")
  set(MIRAVA_DESKTOP_OUTPUT \"${CMAKE_BINARY_DIR}/desktop/mirava.desktop\")
  set(MIRAVA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(MIRAVA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/MiravaInstallDesktopEntry.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/shell/desktop/mirava.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The software centres' description of the program, beside the desktop entry it names.
install(FILES ${CMAKE_SOURCE_DIR}/shell/desktop/app.mirava.Mirava.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the documents every Debian package carries (copyright, changelog).
# Compressed at the highest level without a time stamp, as Debian's checks expect, so
# the same sources give the same files.
if(UNIX)
  find_program(MIRAVA_GZIP gzip)
  if(NOT MIRAVA_GZIP)
    message(FATAL_ERROR "gzip is needed to compress the manual page and the changelog")
  endif()
  set(docs ${CMAKE_BINARY_DIR}/packaging)
  set(compressed)
  foreach(pair "Mirava.1=Mirava.1.gz" "changelog=changelog.gz")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${docs}/${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}
      COMMAND ${MIRAVA_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/${source} > ${docs}/${output}
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source} VERBATIM)
    list(APPEND compressed ${docs}/${output})
  endforeach()
  add_custom_target(mirava_docs ALL DEPENDS ${compressed})
  install(FILES ${docs}/Mirava.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/mirava)
endif()

# Debian package. The libraries the binaries link come from dpkg-shlibdeps; what is loaded
# at run time only (QML modules, media plugins, fonts, the browser opener) is listed here.
set(CPACK_PACKAGE_NAME mirava)
set(CPACK_PACKAGE_VENDOR "Mirava")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for live video streaming")
# One line of the description per line of the package's long description (Debian's
# checks refuse lines above 80 characters).
set(CPACK_PACKAGE_DESCRIPTION "Sign in, browse the channels, watch live WebRTC streams, chat and\nbroadcast your camera, screen or microphone.")
set(CPACK_PACKAGE_CONTACT "Mirava <packages@${MIRAVA_ORGANIZATION_DOMAIN}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships binaries without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# The private shared library of the media modules is part of the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${MIRAVA_BIN_DIR})
set(MIRAVA_RUNTIME_PACKAGES
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qtquick-particles2
  qml-module-qtgraphicaleffects qml-module-qtmultimedia qml-module-qt-labs-settings
  qml-module-qtqml-models2 libqt5multimedia5-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-nice gstreamer1.0-libav
  fonts-font-awesome xdg-utils)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${MIRAVA_RUNTIME_PACKAGES}")
# The credential store keeps the password; without it the password lasts one run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, gstreamer1.0-pulseaudio, desktop-file-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
