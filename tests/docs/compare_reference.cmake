# Run the generator of a reference and compare what it writes with the
# committed file: -DGENERATOR=<program> -DREFERENCE=<committed file>
# -DOUTPUT=<where the fresh one goes>.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${REFERENCE}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${REFERENCE} is not what the tables give: see ${OUTPUT}, "
                      "or write it with ${GENERATOR} > ${REFERENCE}")
endif()
