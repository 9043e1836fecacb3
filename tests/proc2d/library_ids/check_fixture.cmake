# Runs the algorithm-id check over the fixture tree beside this file and fails
# unless it fails, naming exactly the ids written as numbers there.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -DIDS_HEADER=${IDS_HEADER}
          -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with bare algorithm ids:\n${output}")
endif()
set(expected
  "bench/bench.cpp: algorithm id 10010 written as a number: void Run() { Enable(0, 10010); }"
  "src/app/panel.cpp: algorithm id 20045 written as a number: const int kRows[][3] = {{20045, -128, 127}};"
  "src/image/document.h: algorithm id 10008 written as a number: constexpr int kMirror = 10008;"
  "tests/image/document_test.cpp: algorithm id 10021 written as a number: void Test() { Set(10021, -100); }"
  "CheckLibraryIds: 4 bare algorithm id(s) in 6 files")
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${line}\n--- report:\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "written as a number" reported "${output}")
list(LENGTH reported count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "the check reported ${count} ids, not the fixture's 4:\n${output}")
endif()
