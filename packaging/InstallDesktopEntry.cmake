# Writes the desktop entry when the program is installed: the program and its
# icon by their full paths under the install prefix. The install rules set
# KALTO5_SOURCE_DIR, KALTO5_BINDIR and KALTO5_DATADIR first.
set(KALTO5_EXEC "${CMAKE_INSTALL_PREFIX}/${KALTO5_BINDIR}/kalto5")
if(KALTO5_EXEC MATCHES " ")
  set(KALTO5_EXEC "\"${KALTO5_EXEC}\"")
endif()
set(KALTO5_ICON "${CMAKE_INSTALL_PREFIX}/${KALTO5_DATADIR}/icons/hicolor/scalable/apps/kalto5.svg")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KALTO5_DATADIR}/applications/kalto5.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${KALTO5_SOURCE_DIR}/packaging/kalto5.desktop.in" "${entry}" @ONLY)
