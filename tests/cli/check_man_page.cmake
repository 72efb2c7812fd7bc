# cmake -DPROGRAM=tintweave -DMAN_PAGE=tintweave.1 -P check_man_page.cmake:
# every option that `PROGRAM --help` lists is documented in the man page's
# OPTIONS section, and the section documents no option that --help lacks.

# The options of --help: the spellings at the start of its option lines
# ("  -o, --output P", "      --tree"); deeper indented lines continue a
# description.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n ? ? ? ? ? ? ? ?-[^\n]*" option_lines "${help}")
set(from_help)
foreach(line IN LISTS option_lines)
  string(REGEX MATCH "^\n +(-[-A-Za-z0-9]+)(, (--[-a-z0-9]+))?" head "${line}")
  list(APPEND from_help ${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
endforeach()

# The options of the man page: the tag line after each .TP of OPTIONS, with
# roff's escaped hyphens.
file(READ ${MAN_PAGE} man)
string(REGEX MATCH "\n\\.SH OPTIONS\n(.*)" section "${man}")
string(REGEX REPLACE "\n\\.SH .*" "" section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\.TP\n[^\n]*" tags "${section}")
set(from_man)
foreach(tag IN LISTS tags)
  string(REPLACE "\\-" "-" tag "${tag}")
  string(REGEX MATCHALL "(^| |\")--?[A-Za-z0-9][-a-z0-9]*" names "${tag}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^[ \"]" "" name "${name}")
    list(APPEND from_man ${name})
  endforeach()
endforeach()

list(REMOVE_DUPLICATES from_help)
list(REMOVE_DUPLICATES from_man)
if(NOT from_help OR NOT from_man)
  message(FATAL_ERROR "no options found (--help: '${from_help}', man page: '${from_man}')")
endif()
set(missing ${from_help})
list(REMOVE_ITEM missing ${from_man})
set(extra ${from_man})
list(REMOVE_ITEM extra ${from_help})
if(missing OR extra)
  message(FATAL_ERROR "man page out of step with --help: undocumented '${missing}', not in --help '${extra}'")
endif()
list(LENGTH from_help count)
message(STATUS "${count} option spellings agree: ${from_help}")
