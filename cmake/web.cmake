# The web page, build/web/talmorven.html: the same program as the terminal's,
# compiled by emscripten, with src/web in place of src/console and main.cpp.
# The page has no threads: the platform's locks are plain, its waits yield.
add_library(Threads::Threads INTERFACE IMPORTED)

# Debian's emscripten runs its JavaScript tools with the node on PATH and
# needs the modules Debian installs for them; a node that is not Debian's
# does not look there.
set(TALMORVEN_NODE_MODULES /usr/share/nodejs CACHE PATH "Where emscripten's JavaScript tools find their modules")
set(talmorven_with_node_path ${CMAKE_COMMAND} -E env NODE_PATH=${TALMORVEN_NODE_MODULES})
set(CMAKE_CXX_COMPILER_LAUNCHER ${talmorven_with_node_path})
set(CMAKE_CXX_LINKER_LAUNCHER ${talmorven_with_node_path})

# Exceptions end a run (platform/process.h): emscripten's JavaScript ones,
# the kind that works with Asyncify.
target_compile_options(talmorven_options INTERFACE -fexceptions)
target_link_options(talmorven_options INTERFACE -fexceptions)

add_subdirectory(src/base)
add_subdirectory(src/platform)
add_subdirectory(src/sim)
add_subdirectory(src/screen)
add_subdirectory(src/runtime)
add_subdirectory(src/app)
add_subdirectory(src/web)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/e2e/web)
endif()
