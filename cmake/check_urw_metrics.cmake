# Runs the metrics generator on the installed fonts and fails when its table
# differs from the committed export/urw_metrics_table.cc. Regenerate with
#   build/normal/urw_metrics /usr/share/fonts/opentype/urw-base35 > export/urw_metrics_table.cc
execute_process(COMMAND ${GENERATOR} ${FONTS} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "urw_metrics failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${TABLE} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "export/urw_metrics_table.cc is not what scripts/urw_metrics.cc makes of "
    "${FONTS}; regenerate it: urw_metrics ${FONTS} > export/urw_metrics_table.cc")
endif()
