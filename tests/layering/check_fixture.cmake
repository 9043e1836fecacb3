# Runs a layering check (CHECK) over the fixture tree beside this file and
# fails unless it fails, naming every include against the rules that the
# file EXPECTED lists, a line each.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${output}")
endif()
file(STRINGS ${EXPECTED} expected)
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${line}\n--- report:\n${output}")
  endif()
endforeach()
