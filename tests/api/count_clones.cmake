# cmake -DPROGRAM=path -DSTRACE=path -P count_clones.cmake: runs PROGRAM
# (clone_count.cpp) under strace and fails unless it made no thread before its
# getppid call, which ends its conversions.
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
list(SUBLIST calls 0 ${first} before)
list(LENGTH before clones)
if(first EQUAL -1 OR NOT clones EQUAL 0)
  message(FATAL_ERROR "${clones} clone calls during the conversions (none expected):\n${trace}")
endif()
message(STATUS "no clone")
