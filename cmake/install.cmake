# What `cmake --install` puts where: the program, the libraries, the public
# headers, a CMake package (tintweave::tintweave, tintweave::tintweave_static),
# a pkg-config file, the man pages, the users' README and the library's
# examples. Components: program, library (the shared library alone) and
# development, one Debian package each.
include(CMakePackageConfigHelpers)

install(TARGETS tintweave RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
if(WIN32)
  install(TARGETS Tintweave RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()

install(TARGETS tintweave_shared EXPORT tintweave-targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS tintweave_static EXPORT tintweave-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/tintweave/tintweave.h ${PROJECT_SOURCE_DIR}/include/tintweave/tintweave.hpp
              ${PROJECT_BINARY_DIR}/include/tintweave/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tintweave COMPONENT development)

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tintweave)
install(EXPORT tintweave-targets NAMESPACE tintweave:: DESTINATION ${config_dir} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tintweave-config.cmake.in
  ${PROJECT_BINARY_DIR}/tintweave-config.cmake INSTALL_DESTINATION ${config_dir})
# The C interface changes only with the major version (the library's SONAME).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tintweave-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tintweave-config.cmake ${PROJECT_BINARY_DIR}/tintweave-config-version.cmake
        DESTINATION ${config_dir} COMPONENT development)

# Relocatable: the prefix is found from the file's own place, so an unpacked
# package or zip works wherever it lies.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
# A static link names the C++ runtime as this compiler's C++ driver does.
set(pc_runtime_libraries)
foreach(library IN LISTS TINTWEAVE_CXX_RUNTIME_LIBRARIES)
  if(library MATCHES "^-" OR IS_ABSOLUTE "${library}")
    list(APPEND pc_runtime_libraries "${library}")
  else()
    list(APPEND pc_runtime_libraries "-l${library}")
  endif()
endforeach()
list(JOIN pc_runtime_libraries " " pc_runtime_libraries)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tintweave.pc.in ${PROJECT_BINARY_DIR}/tintweave.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tintweave.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# tintweave_install_man_page(NAME SECTION COMPONENT): docs/NAME.SECTION.in,
# compressed as Debian wants it (and man reads it so everywhere); -n keeps the
# archive free of time stamps, so builds are reproducible.
function(tintweave_install_man_page name section component)
  set(page ${PROJECT_BINARY_DIR}/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.${section}.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9 -n -c ${page} > ${page}.gz
    DEPENDS ${page}
    COMMENT "Compressing the man page ${name}(${section})")
  add_custom_target(${name}_man_page_${section} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# Users get their own README; the repository's README is for contributors.
set(user_readme ${PROJECT_SOURCE_DIR}/docs/README.user.md)
if(WIN32)
  # The zip's top folder: the README and the licence beside the programs' folder.
  # (Debian's packages carry the licence in their copyright files instead.)
  install(FILES ${user_readme} DESTINATION . RENAME README.md COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT program)
else()
  install(FILES ${user_readme} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md COMPONENT program)
  # The examples in the development package's own documentation folder, as
  # Debian places them; its name is that package's (packaging.cmake).
  install(FILES ${PROJECT_SOURCE_DIR}/examples/convert.c ${PROJECT_SOURCE_DIR}/examples/convert.cpp
                ${PROJECT_SOURCE_DIR}/examples/diagnose.c
                ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libtintweave-dev/examples COMPONENT development)
  tintweave_install_man_page(tintweave 1 program)
  tintweave_install_man_page(tintweave 3 development)
  # `man tw_convert_utf8` and the like: links to the page that documents them.
  set(man_links)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man3)
  foreach(function tw_convert_utf8 tw_convert_utf16 tw_render_utf8 tw_render_utf16 tw_free tw_code_points
                   tw_version tw_status_message)
    file(CREATE_LINK tintweave.3.gz ${PROJECT_BINARY_DIR}/man3/${function}.3.gz SYMBOLIC)
    list(APPEND man_links ${PROJECT_BINARY_DIR}/man3/${function}.3.gz)
  endforeach()
  install(FILES ${man_links} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
endif()
