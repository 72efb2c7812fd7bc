# `cpack`: on Linux three Debian packages (tintweave, libtintweave1,
# libtintweave-dev) following Debian's library packaging; for Windows
# tintweave-VERSION-windows-x64.zip. scripts/package drives both.
set(CPACK_PACKAGE_NAME tintweave)
set(CPACK_PACKAGE_VENDOR Tintweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program library development)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML-like markup to formatted rich text")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tintweave-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  # A placeholder address: the project has not named a maintainer yet.
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tintweave maintainers <maintainers@tintweave.invalid>")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)

  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tintweave)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
  # The program loads libxcb itself, and only for --copy on X11 (without it
  # the copy goes to xclip, HTML alone): dpkg-shlibdeps cannot see it, and
  # the program runs without it, so it is recommended, not required.
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS libxcb1)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtintweave${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  # Debian runs ldconfig through this trigger rather than from scripts.
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/drop-ldconfig-scripts.cmake)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtintweave-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

  # The first line is the synopsis; CPack indents the rest.
  set(about_markup
    "Tintweave reads a fragment of HTML-like markup (text runs and nested font\n"
    "color, s, b, i and u elements) and turns it into formatted rich text.")
  string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "convert HTML-like markup to RTF, HTML, text or terminal colours\n" ${about_markup} "\n"
    ".\n"
    "The tintweave program prints a parse report and a trace of the rendering\n"
    "and writes RTF, HTML, plain text or a coloured terminal preview.")
  string(CONCAT CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "HTML-like markup to formatted rich text - shared library\n" ${about_markup} "\n"
    ".\n"
    "This package holds the shared library, which has a C interface.")
  string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "HTML-like markup to formatted rich text - development files\n" ${about_markup} "\n"
    ".\n"
    "This package holds the C and C++ headers, the static library, the CMake\n"
    "and pkg-config files to build programs with libtintweave, its manual\n"
    "page tintweave(3) and example programs.")

  # Debian's own documents in each package: the copyright file, a changelog
  # and lintian's overrides.
  option(TINTWEAVE_DEBIAN_DOCUMENTS "Install the Debian packages' copyright and changelog files" OFF)
  if(TINTWEAVE_DEBIAN_DOCUMENTS)
    string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    foreach(component IN LISTS CPACK_COMPONENTS_ALL)
      string(TOUPPER ${component} upper)
      set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
      set(package_dir ${PROJECT_BINARY_DIR}/debian/${package})
      set(DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
      set(DEBIAN_MAINTAINER ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
      set(DEBIAN_DATE ${changelog_date})
      set(DEBIAN_PACKAGE ${package})
      configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${package_dir}/changelog.Debian @ONLY)
      configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides.in ${package_dir}/overrides/${package} @ONLY)
      install(FILES ${package_dir}/overrides/${package}
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component})
      execute_process(COMMAND gzip -9 -n -f ${package_dir}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
      install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${package_dir}/changelog.Debian.gz
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endforeach()
  endif()
endif()

# The Python package as a wheel with this build's library inside, into
# python/ (`--target python_wheel`; scripts/package copies it): pip over the
# package's own backend, which reads the library from TINTWEAVE_LIBRARY.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(TINTWEAVE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(TINTWEAVE_PYTHON NAMES python3)
  add_custom_target(python_wheel
    COMMAND ${CMAKE_COMMAND} -E env TINTWEAVE_LIBRARY=$<TARGET_FILE:tintweave_shared> PIP_CONFIG_FILE=/dev/null
            PYTHONDONTWRITEBYTECODE=1 ${TINTWEAVE_PYTHON} -m pip wheel -q --no-index --no-deps
            --disable-pip-version-check -w ${PROJECT_BINARY_DIR}/python ${PROJECT_SOURCE_DIR}/bindings/python
    COMMENT "The Python wheel with the library inside, into ${PROJECT_BINARY_DIR}/python"
    VERBATIM)
  add_dependencies(python_wheel tintweave_shared)
endif()

include(CPack)
