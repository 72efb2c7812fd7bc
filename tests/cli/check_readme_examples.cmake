# cmake -DPROGRAM=tintweave -DREADME=README.md -DFOLDER=docs -P check_readme_examples.cmake:
# the README's lint example and run table, run on the letter it shows
# (docs/page.txt), give what it prints ("  ..." in the run table stands for
# the runs left out).
cmake_minimum_required(VERSION 3.25)
file(READ ${README} readme)

string(REGEX MATCH "\n\\$ tintweave -q --lint page.txt\n([^`]*)```" block "${readme}")
set(expected "${CMAKE_MATCH_1}")
execute_process(COMMAND ${PROGRAM} -q --lint page.txt WORKING_DIRECTORY ${FOLDER}
                ERROR_VARIABLE lint OUTPUT_VARIABLE report RESULTS_VARIABLE status)
if(NOT expected OR NOT lint STREQUAL expected OR NOT report STREQUAL "" OR NOT status EQUAL 0)
  message(FATAL_ERROR "the README's lint example:\n${expected}\nthe program (status ${status}):\n${lint}${report}")
endif()

string(REGEX MATCH "\n(\\{\"input\": \"page.txt\"[^`]*)```" block "${readme}")
set(expected "${CMAKE_MATCH_1}")
# The block as a pattern: its characters as they stand, and "  ..." for any
# number of run lines.
string(REGEX REPLACE "([][()*+?.^$\\|])" "\\\\\\1" pattern "${expected}")
string(REPLACE "\n  \\.\\.\\.\n" "\n(  [^\n]*\n)*" pattern "${pattern}")
execute_process(COMMAND ${PROGRAM} -f json page.txt WORKING_DIRECTORY ${FOLDER}
                OUTPUT_VARIABLE table ERROR_VARIABLE warning
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT expected MATCHES "\n  \\.\\.\\.\n" OR NOT table MATCHES "^${pattern}$")
  message(FATAL_ERROR "the README's run table:\n${expected}\nthe program's:\n${table}")
endif()
message(STATUS "the README's lint example and run table agree with the program")
