# Links the C example with the C driver against the static library and the
# pkg-config file's Libs.private, as `pkg-config --static` hands them to a C
# program, and runs it: the file must name all that C++ objects need.
# -DPC_FILE= -DARCHIVE= -DC_COMPILER= -DC_FLAGS= (the build's, a sanitizer's
# among them) -DSOURCE= -DINCLUDE= -DGENERATED_INCLUDE= -DOUTPUT=
file(STRINGS ${PC_FILE} private REGEX "^Libs.private:")
string(REGEX REPLACE "^Libs.private: *" "" private "${private}")
separate_arguments(private UNIX_COMMAND "${private}")
separate_arguments(flags UNIX_COMMAND "${C_FLAGS}")
execute_process(COMMAND ${C_COMPILER} ${flags} -I${INCLUDE} -I${GENERATED_INCLUDE} ${SOURCE} ${ARCHIVE} ${private} -o ${OUTPUT}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the C driver could not link with Libs.private '${private}':\n${errors}")
endif()
execute_process(COMMAND ${OUTPUT} "a<b>bold</b>" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "matched in full, stopped at 12")
  message(FATAL_ERROR "the example linked with Libs.private failed (${status}):\n${out}")
endif()
