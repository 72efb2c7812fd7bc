# Runs the Windows PROGRAM (through EMULATOR) with -o naming a device, in any
# case, with an extension or a folder: the device is written and no file is
# made in the folder, where a temporary renamed over "CON" would fail. Names
# that only look like devices are ordinary files. WORK is a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sub)
file(WRITE ${WORK}/in.txt "a<b>bold</b>")

function(expect_only_inputs name)
  file(GLOB found LIST_DIRECTORIES true RELATIVE ${WORK} ${WORK}/* ${WORK}/.*)
  list(SORT found)
  if(NOT found STREQUAL "in.txt;sub")
    message(SEND_ERROR "-o ${name}: the folder holds ${found}")
  endif()
endfunction()

foreach(name NUL nul.txt "Nul .rtf" "sub\\NUL.txt")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -f text -o ${name} in.txt WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "-o ${name}: status ${status}, ${err}")
  endif()
  expect_only_inputs(${name})
endforeach()

# Devices that may not be there (ports this machine lacks, a console with no
# terminal): written, or one line saying why not, never "cannot replace".
foreach(name AUX.html com1 LPT9.rtf CON)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -f text -o ${name} in.txt WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0 AND NOT (status EQUAL 2 AND err MATCHES "^tintweave: ${name}: cannot write: [^\n]*\n$"))
    message(SEND_ERROR "-o ${name}: status ${status}, ${err}")
  endif()
  expect_only_inputs(${name})
endforeach()

# The console needs a terminal to be there: `script` gives the run one, and
# what the program writes to CON comes back through it.
list(JOIN EMULATOR "' '" quoted)
foreach(name CON con.rtf)
  execute_process(COMMAND script -qec "'${quoted}' '${PROGRAM}' -q -f text -o ${name} in.txt; echo status $?" /dev/null
                  WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out)
  if(NOT out MATCHES "abold.*status 0")
    message(SEND_ERROR "-o ${name}: the terminal showed ${out}")
  endif()
  expect_only_inputs(${name})
endforeach()

foreach(name nul1.txt COM10.rtf console.txt)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -f text -o ${name} in.txt WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status)
  file(READ ${WORK}/${name} written)
  if(NOT status EQUAL 0 OR NOT written STREQUAL "abold")
    message(SEND_ERROR "-o ${name}: status ${status}, the file holds '${written}'")
  endif()
  file(REMOVE ${WORK}/${name})
  expect_only_inputs(${name})
endforeach()
