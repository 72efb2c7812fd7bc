# cmake -DHEADER=tintweave.h -DMAN_PAGE=tintweave.3.in -P check_man_page.cmake:
# the library's man page names every function of the C header in its NAME
# section (each name is installed as a link to the page, so `man 3 NAME`
# finds it) and names nothing else there, and its text mentions every type,
# enumerator and constant the header declares.
cmake_minimum_required(VERSION 3.25)
file(READ ${HEADER} header)
file(READ ${MAN_PAGE} man)

string(REGEX MATCHALL "TW_API [^(;]*[ *](tw_[a-z0-9_]+)\\(" declarations "${header}")
set(functions)
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "(tw_[a-z0-9_]+)\\($" name "${declaration}")
  list(APPEND functions ${CMAKE_MATCH_1})
endforeach()

# Types (the names closing a typedef, function pointer types), enumerators
# and the #defined constants; TW_API and its switches are the header's own.
string(REGEX MATCHALL "} tw_[a-z0-9_]+;|\\(\\*tw_[a-z0-9_]+\\)|[\n{,] *TW_[A-Z0-9_]+ = |#define TW_[A-Z0-9_]+ [0-9]" found
       "${header}")
set(names)
foreach(item IN LISTS found)
  string(REGEX MATCH "(tw|TW)_[A-Za-z0-9_]+" name "${item}")
  list(APPEND names ${name})
endforeach()

string(REGEX MATCH "\n\\.SH NAME\n([^\\]*)\\\\-" section "${man}")
string(REGEX MATCHALL "tw_[a-z0-9_]+" in_name "${CMAKE_MATCH_1}")

set(problems)
foreach(function IN LISTS functions)
  if(NOT function IN_LIST in_name)
    list(APPEND problems "${function} is not in the NAME section")
  endif()
endforeach()
foreach(name IN LISTS in_name)
  if(NOT name IN_LIST functions)
    list(APPEND problems "NAME names ${name}, which the header does not declare")
  endif()
endforeach()
foreach(name IN LISTS names)
  string(REGEX MATCH "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]" mentioned "${man}")
  if(NOT mentioned)
    list(APPEND problems "${name} is not documented")
  endif()
endforeach()
list(LENGTH functions function_count)
list(LENGTH names name_count)
if(problems OR function_count LESS 10 OR name_count LESS 30)
  message(FATAL_ERROR "${MAN_PAGE}: ${problems} (${function_count} functions, ${name_count} other names found)")
endif()
message(STATUS "${function_count} functions and ${name_count} types and constants documented")
