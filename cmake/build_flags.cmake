# Flags from outside the project, applied to every target.
#
# CMake takes CXXFLAGS and LDFLAGS from the environment at the first configure,
# but not CPPFLAGS, where Debian's dpkg-buildflags puts -D_FORTIFY_SOURCE: it is
# kept here the same way, from the first configure on.
set(TALMORVEN_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags, taken from CPPFLAGS at the first configure")

# Debian's hardening flags, all of them (bind-now too), asked of dpkg-buildflags
# itself rather than copied, so that they follow the distribution's release.
option(TALMORVEN_DEBIAN_BUILDFLAGS "Build with the flags of dpkg-buildflags, hardening=+all" OFF)

set(talmorven_cppflags "${TALMORVEN_CPPFLAGS}")
if(TALMORVEN_DEBIAN_BUILDFLAGS)
  find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE talmorven_debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND talmorven_cppflags " ${talmorven_debian_CPPFLAGS}")
  # What Debian 13's dpkg-buildflags adds on amd64 and Debian 12's does not
  # offer, where the compiler takes it and the distribution's flags lack it.
  include(CheckCXXCompilerFlag)
  set(CMAKE_REQUIRED_QUIET ON)
  foreach(flag -fcf-protection -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "TALMORVEN_CXX_TAKES${flag}" id)
    check_cxx_compiler_flag(${flag} ${id})
    if(${id} AND NOT " ${talmorven_debian_CXXFLAGS} " MATCHES " ${flag}[ =]")
      string(APPEND talmorven_debian_CXXFLAGS " ${flag}")
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_QUIET)
  # Before the build type's flags, so that the release build's -O3 stays.
  string(PREPEND CMAKE_CXX_FLAGS "${talmorven_debian_CXXFLAGS} ")
  string(PREPEND CMAKE_EXE_LINKER_FLAGS "${talmorven_debian_LDFLAGS} ")
  string(PREPEND CMAKE_SHARED_LINKER_FLAGS "${talmorven_debian_LDFLAGS} ")
endif()

separate_arguments(talmorven_cppflags UNIX_COMMAND "${talmorven_cppflags}")
add_compile_options(${talmorven_cppflags})
