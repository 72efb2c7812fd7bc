# Cross build for 64-bit Windows with mingw-w64 (the posix thread model, which
# std::thread needs: the dialog converts on a thread of its own). Tests run
# through Wine.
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

include(${CMAKE_CURRENT_LIST_DIR}/host-boost.cmake)

# Test executables (and test discovery) run under Wine, in a prefix kept in
# the build folder so that no user's own prefix is touched.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
