# Warnings for one of our targets.
function(tintweave_add_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion)
  endif()
endfunction()

# A core library: one per folder, sources given relative to it.
function(tintweave_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  tintweave_add_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test case;
# TIMEOUT, in seconds, fails each case that runs longer.
function(tintweave_add_test name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TINTWEAVE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  tintweave_add_warnings(${name})
  set(properties)
  if(arg_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${properties})
endfunction()

# What a program linked by the C driver must name to link C++ objects: the
# libraries the C++ driver adds beyond the C driver's, as CMake found them
# for these compilers (stdc++ and m with GCC's libstdc++, c++ and m with
# clang's libc++). Read by the static library's link interface and by the
# pkg-config file's Libs.private.
set(TINTWEAVE_CXX_RUNTIME_LIBRARIES ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
if(TINTWEAVE_CXX_RUNTIME_LIBRARIES AND CMAKE_C_IMPLICIT_LINK_LIBRARIES)
  list(REMOVE_ITEM TINTWEAVE_CXX_RUNTIME_LIBRARIES ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
endif()
list(REMOVE_DUPLICATES TINTWEAVE_CXX_RUNTIME_LIBRARIES)
