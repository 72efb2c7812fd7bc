# Runs PROGRAM (through EMULATOR, if any) on the built-in sample and compares its
# standard output byte for byte with the file EXPECTED.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --sample OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the output in ${OUTPUT} differs from ${EXPECTED}")
endif()
