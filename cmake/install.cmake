# What `cmake --install` puts where: the program, the libraries, the public
# headers, a CMake package (tintweave::tintweave, tintweave::tintweave_static),
# a pkg-config file, the man page and the README. Components: program,
# library (the shared library alone) and development, one Debian package each.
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/tintweave.pc.in ${PROJECT_BINARY_DIR}/tintweave.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tintweave.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(WIN32)
  # The zip's top folder: the README and the licence beside the programs' folder.
  # (Debian's packages carry the licence in their copyright files instead.)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT program)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  # Compressed as Debian wants it (and man reads it so everywhere); -n keeps
  # the archive free of time stamps, so builds are reproducible.
  configure_file(${PROJECT_SOURCE_DIR}/docs/tintweave.1.in ${PROJECT_BINARY_DIR}/tintweave.1 @ONLY)
  set(man_page ${PROJECT_BINARY_DIR}/tintweave.1.gz)
  add_custom_command(OUTPUT ${man_page}
    COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/tintweave.1 > ${man_page}
    DEPENDS ${PROJECT_BINARY_DIR}/tintweave.1
    COMMENT "Compressing the man page")
  add_custom_target(tintweave_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()
