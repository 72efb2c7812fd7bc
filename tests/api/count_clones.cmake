# cmake -DPROGRAM=path -DSTRACE=path -P count_clones.cmake: runs PROGRAM
# (clone_count.cpp) under strace and fails unless it made no thread before its
# first getppid call (the shallow conversions, and the deep ones without a
# report) and one between the first and the second (the parser thread, for
# the deep ones with a report).
if(NOT STRACE)
  message(STATUS "strace not found: clone calls not counted")
  return()
endif()
# LeakSanitizer cannot run under ptrace: a sanitizer build's program would
# fail at exit.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${STRACE} -f -qq -e trace=clone,clone3,getppid -e signal=none ${PROGRAM}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE trace)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}:\n${trace}")
endif()
string(REGEX MATCHALL "(clone3?|getppid)\\(" calls "${trace}")
list(FIND calls "getppid(" first)
list(SUBLIST calls 0 ${first} shallow)
math(EXPR after_first "${first} + 1")
list(SUBLIST calls ${after_first} -1 rest)
list(FIND rest "getppid(" second)
list(SUBLIST rest 0 ${second} deep)
list(LENGTH shallow shallow_clones)
list(LENGTH deep deep_clones)
if(first EQUAL -1 OR second EQUAL -1 OR NOT shallow_clones EQUAL 0 OR NOT deep_clones EQUAL 1)
  message(FATAL_ERROR "${shallow_clones} clone calls for shallow markup and deep without a report (0 expected), "
                      "${deep_clones} for deep with a report (1 expected):\n${trace}")
endif()
message(STATUS "one clone, for the parser thread")
