# cmake -DLIBRARY=path -P check_one_parser.cmake: fails when the library
# holds the grammar's Spirit form or starts a thread. The shipped libraries
# parse with the hand reading alone (markup/markup_scan); the Spirit form and
# the thread its recursion needs are the tests' (tests/grammar/). Every
# symbol is read, local ones too (nm, and nm -D for what a shared library
# imports), demangled.
set(listings)
foreach(dynamic "" "-D")
  execute_process(COMMAND nm -C ${dynamic} ${LIBRARY} OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(APPEND listings "${symbols}")
  endif()
endforeach()
if(NOT listings MATCHES "tw_convert")
  message(FATAL_ERROR "${LIBRARY}: nm found no symbols to judge")
endif()
string(REGEX MATCHALL "[^\n]*(boost::spirit|HHtmlParser::html_parser|run_with_stack|run_on_parser_thread|pthread_create|std::thread)[^\n]*"
       found "${listings}")
if(found)
  list(LENGTH found count)
  list(SUBLIST found 0 5 shown)
  list(JOIN shown "\n" shown)
  message(FATAL_ERROR "${LIBRARY}: ${count} symbols of a second parser or a thread, e.g.\n${shown}")
endif()
message(STATUS "no Spirit grammar and no thread start")
