# For cross builds: Boost is header-only here (Spirit classic), so the host's
# Debian headers serve, through a folder of their own (host-headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
  tintweave_host_header_tree(boost version.hpp boost_tree)
  if(boost_tree)
    set(Boost_INCLUDE_DIR ${boost_tree} CACHE PATH "Boost headers for the cross build")
    set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "The host's Boost CMake files describe host libraries")
    set(Boost_NO_SYSTEM_PATHS ON CACHE BOOL "")
  endif()
endif()
