# Cross build for 64-bit Windows with mingw-w64 (the posix thread model, which
# the parser's large-stack thread needs). Tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TINTWEAVE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TINTWEAVE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINTWEAVE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TINTWEAVE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TINTWEAVE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime: the executables need no mingw DLL beside them, under Wine
# or on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Boost is header-only here (Spirit classic), so the host's Debian headers
# serve. The compiler sees a folder that holds only the boost tree, never the
# host's whole include folder, whose C library headers would shadow mingw's.
set(TINTWEAVE_HOST_BOOST /usr/include/boost)
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile AND EXISTS ${TINTWEAVE_HOST_BOOST}/version.hpp)
  set(boost_tree ${CMAKE_BINARY_DIR}/boost-include)
  if(NOT EXISTS ${boost_tree}/boost/version.hpp)
    file(MAKE_DIRECTORY ${boost_tree})
    file(CREATE_LINK ${TINTWEAVE_HOST_BOOST} ${boost_tree}/boost SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR ${boost_tree} CACHE PATH "Boost headers for the cross build")
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "The host's Boost CMake files describe host libraries")
  set(Boost_NO_SYSTEM_PATHS ON CACHE BOOL "")
endif()

# Test executables (and test discovery) run under Wine, in a prefix kept in
# the build folder so that no user's own prefix is touched.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
