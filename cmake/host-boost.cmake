# For cross builds: Boost is header-only here (Spirit classic), so the host's
# Debian headers serve. The compiler sees a folder that holds only the boost
# tree, never the host's whole include folder, whose C library headers would
# shadow the target's.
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
