# Run by CPack on each package it has made. CPack's ar writer copies each
# member's mode (debian-binary, control.tar.gz, data.tar.gz) from a file it
# wrote under the packager's umask; dpkg-deb writes 100644 whatever the umask,
# and so does this, in place: each member's header is 60 bytes of text, its
# mode at byte 40 and its size at byte 48.
find_program(DD_EXECUTABLE dd REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(folder "${deb}" DIRECTORY)
  set(mode_file "${folder}/ar-member-mode")
  file(WRITE "${mode_file}" "100644  ")
  file(SIZE "${deb}" size)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is not an ar archive")
  endif()
  set(offset 8)
  while(offset LESS size)
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member size at byte ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND ${DD_EXECUTABLE} "of=${deb}" bs=1 seek=${mode_offset} conv=notrunc status=none
                    INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    # Members start on even bytes.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
