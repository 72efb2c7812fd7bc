# cmake -DABIDIFF=path -DBASELINE=file.abi -DLIBRARY=path -DHEADERS=dir [-DGENERATED_HEADERS=dir]
#   -P check_abi.cmake:
# fails when LIBRARY breaks the ABI recorded in BASELINE (abidiff's
# incompatible-change bit, or an error); additions are allowed.
if(NOT ABIDIFF)
  message(STATUS "abidiff not found (Debian: abigail-tools): the ABI is not checked")
  return()
endif()
set(header_options --headers-dir2 ${HEADERS})
if(GENERATED_HEADERS)
  list(APPEND header_options --headers-dir2 ${GENERATED_HEADERS})
endif()
execute_process(COMMAND ${ABIDIFF} ${header_options} ${BASELINE} ${LIBRARY}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
# Bit 0 an error, bit 1 a usage error, bit 3 an incompatible change.
math(EXPR failing "${status} & 11")
if(NOT failing EQUAL 0)
  message(FATAL_ERROR "abidiff exited with ${status}: the ABI of ${BASELINE} is not kept\n${report}")
endif()
message(STATUS "the ABI of ${BASELINE} is kept\n${report}")
