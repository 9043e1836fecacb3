# Runs the layering check over the fixture tree beside this file and fails
# unless it fails, naming exactly the includes that go against the rules.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${output}")
endif()
set(expected
  "src/annotation/shapes/line.cpp: #include \"image/document.h\": annotation may include only its own folder and utility, tracelog, platform"
  "src/gadgets/thing.h: folder \"gadgets\" has no layering rule"
  "src/platform/reaches_up.h: #include \"annotation/node.h\": platform may include only its own folder"
  "src/proc2d/binding.cpp: #include \"annotation/node.h\": proc2d may include only its own folder and utility, tracelog, platform, wessomar"
  "src/utility/sees_library.h: #include <proc2d/dib.h>: utility may include only its own folder and tracelog, platform"
  "src/utility/sees_library.h: #include \"wessomar/ids.h\": utility may include only its own folder and tracelog, platform"
  "src/image/reaches_aside.cpp: #include \"offpath/zip_archive.h\": image may include only its own folder and proc2d, annotation, utility, tracelog, platform"
  "src/utility/reaches_aside.h: #include \"offpath_platform/process.h\": utility may include only its own folder and tracelog, platform"
  "src/offpath_platform/reaches_up.h: #include \"offpath/processes.h\": offpath_platform may include only its own folder and platform"
  "CheckLayering: 9 include(s) against the layers in 9 files")
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${line}\n--- report:\n${output}")
  endif()
endforeach()
