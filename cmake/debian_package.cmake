# The Debian package, built by CPack from what `cmake --install` puts in
# place: the stripped binary, the compressed manual page, the changelog and the
# licence. dpkg-shlibdeps works out the dependencies from the binary itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talmorven)
set(CPACK_PACKAGE_VENDOR "the talmorven developers")
set(CPACK_PACKAGE_CONTACT "${TALMORVEN_MAINTAINER_FIELD}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "six-from-forty-nine lottery simulator for the terminal")
# One paragraph, in lines short enough for the package's control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "talmorven draws combination after combination of six numbers out of forty-nine"
  "as fast as the machine allows, compares each with the player's, and keeps a"
  "fixed 40-column colour screen up to date in the terminal: the number of"
  "drawings, the latest drawing, how many drawings had 3, 4, 5 and 6 hits, and"
  "the last winning drawing. A seed (--seed) decides the player's combination"
  "and every drawing, and --numbers plays six numbers of your own; a run goes on"
  "until F1 is pressed or a drawing hits all six, which the default seed never"
  "does. --drawings prints the screen after a given drawing without a terminal.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The archive's times are the release's, not those of the build or of packing,
# so that the same tree packs to the same bytes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_times.cmake.in ${CMAKE_BINARY_DIR}/cpack_times.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_times.cmake)
# Debian's layout, whatever the install's: a game's binary in /usr/games, without .comment.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake.in ${CMAKE_BINARY_DIR}/debian_layout.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian_layout.cmake)
# The archive's own members 0644, as dpkg-deb makes them, whatever the umask.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_archive.cmake)
include(CPack)
