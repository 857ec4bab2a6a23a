# Formats one man page with groff, all warnings on, and fails on any
# warning or error. Run as: cmake -DGROFF=... -DPAGE=... -P check_man_page.cmake
execute_process(
  COMMAND ${GROFF} -man -ww -z ${PAGE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT "${output}${messages}" STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${output}${messages}")
endif()
