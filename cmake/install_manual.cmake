# Run by `cmake --install`: the manual page with the folders of this very
# install in it (FILES), whatever prefix the install is given, compressed and
# installed into the manual's folder. The configure-time values come from the
# install(CODE) before it; the page is made in a folder of its own in the
# build folder and removed once installed.
set(TALMORVEN_FULL_DOCDIR "${talmorven_docdir}")
if(NOT IS_ABSOLUTE "${TALMORVEN_FULL_DOCDIR}")
  set(TALMORVEN_FULL_DOCDIR "${CMAKE_INSTALL_PREFIX}/${TALMORVEN_FULL_DOCDIR}")
endif()
set(man6 "${talmorven_mandir}/man6")
if(NOT IS_ABSOLUTE "${man6}")
  set(man6 "${CMAKE_INSTALL_PREFIX}/${man6}")
endif()
# Installs may run at once from one build folder (two packings, a test's install).
string(RANDOM LENGTH 12 suffix)
set(folder "${talmorven_binary_dir}/install-manual-${suffix}")
configure_file("${talmorven_manual_template}" "${folder}/talmorven.6" @ONLY)
# gzip -n keeps no name or time, so the file depends on the text alone.
execute_process(COMMAND "${talmorven_gzip}" -9n "${folder}/talmorven.6" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${man6}" TYPE FILE FILES "${folder}/talmorven.6.gz")
file(REMOVE_RECURSE "${folder}")
