# Runs the Windows PROGRAM (through EMULATOR) with standard output into a
# pipe whose reader goes away after the first byte, for the report and for
# the document (-o -): as on Linux, the run fails with status 2 and says
# nothing, as filters leave a closed pipe. WORK is a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# About 1 MB of markup: a report and a document far larger than a pipe's buffer.
string(REPEAT "x<b>bold</b><font color=red>r</font>\n" 40000 markup)
file(WRITE ${WORK}/big.txt "${markup}")

foreach(options "" "-q -o -")
  # The shell ignores SIGPIPE, so the writer sees the closed pipe as a failed write.
  execute_process(
    COMMAND bash -c "trap '' PIPE; set -o pipefail; \"$@\" ${options} big.txt | head -c 1 >/dev/null" bash ${EMULATOR}
            ${PROGRAM}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT err STREQUAL "")
    message(SEND_ERROR "'${options} big.txt' into a closed pipe: status ${status}, standard error '${err}'")
  endif()
endforeach()
