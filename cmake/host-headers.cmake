# For cross builds: header-only libraries (Boost's Spirit classic, and
# nlohmann's JSON for the tests) serve from the host's Debian headers. The
# compiler sees a folder that holds only the library's own tree, never the
# host's whole include folder, whose C library headers would shadow the
# target's.

# tintweave_host_header_tree(NAME PROBE OUT): OUT is a folder in the build
# tree whose NAME links to the host's /usr/include/NAME, when that holds
# PROBE (a file); else OUT is empty.
function(tintweave_host_header_tree name probe out)
  set(host /usr/include/${name})
  set(tree ${CMAKE_BINARY_DIR}/${name}-include)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS ${host}/${probe})
    return()
  endif()
  if(NOT EXISTS ${tree}/${name}/${probe})
    file(MAKE_DIRECTORY ${tree})
    file(CREATE_LINK ${host} ${tree}/${name} SYMBOLIC)
  endif()
  set(${out} ${tree} PARENT_SCOPE)
endfunction()
