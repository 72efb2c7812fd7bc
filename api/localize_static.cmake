# cmake -DARCHIVE=libtintweave.a -DLINKER=ld -DOBJCOPY=objcopy -DAR=ar -DUNIQUE_TO_WEAK=tool
#   -P localize_static.cmake
#
# Rewrites the static library as one relocatable object whose only global
# symbols are the tw_ functions, as the shared library's export list makes
# it: the core's classes and the copies of template code it holds can then
# clash with nothing in the program that links it. Group members leave their
# groups (--force-group-allocation) first, so that the final link cannot drop
# the library's copy of an inline function for the program's while the
# library's now local references still point at it. GCC's "unique" symbols
# (static locals of inline functions, inline variables) become weak first,
# since objcopy leaves that binding global (unique_to_weak.cpp).
set(object ${ARCHIVE}.o)
execute_process(COMMAND ${LINKER} -r --force-group-allocation -o ${object} --whole-archive ${ARCHIVE}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${UNIQUE_TO_WEAK} ${object} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJCOPY} --wildcard --keep-global-symbol=tw_* ${object} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${ARCHIVE})
execute_process(COMMAND ${AR} qcs ${ARCHIVE} ${object} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${object})
