# Runs the Windows PROGRAM (through EMULATOR): -o naming the input, by its
# name, another spelling, a symbolic or a hard link, is refused before anything is written (one line, status 2),
# by volume and file index; a read-only file is refused as the shell
# refuses it; and several FILEs go each to its own file under -O, as alone.
# WORK is a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out ${WORK}/sub)
set(markup "a<b>bold</b>\n")
file(WRITE ${WORK}/in.txt "${markup}")
file(CREATE_LINK in.txt ${WORK}/link.txt SYMBOLIC)
file(CREATE_LINK ${WORK}/in.txt ${WORK}/hard.txt)

function(expect_refused what output input)
  if(NOT status EQUAL 2 OR NOT err STREQUAL
                           "tintweave: the output file '${output}' is the input file ${input}: write the document elsewhere\n")
    message(SEND_ERROR "${what}: status ${status}, ${err}")
  endif()
  file(READ ${WORK}/in.txt now)
  if(NOT now STREQUAL markup)
    message(SEND_ERROR "${what}: the input now holds '${now}'")
  endif()
  file(GLOB found LIST_DIRECTORIES true RELATIVE ${WORK} ${WORK}/* ${WORK}/.*)
  list(SORT found)
  if(NOT found STREQUAL "hard.txt;in.txt;link.txt;out;sub")
    message(SEND_ERROR "${what}: the folder holds ${found}")
  endif()
endfunction()

foreach(pair "in.txt|in.txt" ".\\in.txt|in.txt" "IN.TXT|in.txt" "sub\\..\\in.txt|in.txt" "link.txt|in.txt"
             "in.txt|hard.txt" "hard.txt|link.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 output)
  list(GET pair 1 input)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -f text -o ${output} ${input} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  expect_refused("-o ${output} ${input}" "${output}" "'${input}'")
endforeach()
# (Standard input's file is not checked here: under Wine the handle it
# inherits from the shell tells no file index.)

# Another file is no input; a read-only one is refused and kept.
file(WRITE ${WORK}/ro.rtf "old")
file(CHMOD ${WORK}/ro.rtf PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -o ro.rtf in.txt WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status ERROR_VARIABLE err)
file(READ ${WORK}/ro.rtf kept)
if(NOT status EQUAL 2 OR NOT err MATCHES "^tintweave: ro.rtf: cannot write: Access (is )?denied\n$" OR NOT kept STREQUAL "old")
  message(SEND_ERROR "-o ro.rtf: status ${status}, ${err}, the file holds '${kept}'")
endif()
file(REMOVE ${WORK}/ro.rtf)

# A batch: each file's document under its name, as a run of it alone writes.
file(WRITE ${WORK}/sub/two.txt "<i>two</i> <font color=red>red</font>")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -j 2 -f html -O out in.txt sub\\two.txt WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(SEND_ERROR "the batch: status ${status}, ${err}")
endif()
foreach(name in sub\\two)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -q -f html -o - ${name}.txt WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE alone)
  string(REGEX REPLACE ".*\\\\" "" stem "${name}")
  file(READ ${WORK}/out/${stem}.html written)
  if(NOT written STREQUAL alone)
    message(SEND_ERROR "the batch wrote for ${name}.txt '${written}', alone '${alone}'")
  endif()
endforeach()
