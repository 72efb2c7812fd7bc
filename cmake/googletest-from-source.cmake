# GoogleTest for the cross build, compiled from the sources that Debian's
# googletest package ships (its prebuilt libraries are for the host only).
# Provides the same GTest::gtest, GTest::gtest_main and GTest::gmock targets as
# find_package(GTest).
set(TINTWEAVE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${TINTWEAVE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TINTWEAVE_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TINTWEAVE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
