# Runs the processing library's layering check over the fixture tree beside
# this file and fails unless it fails, naming exactly the includes that go
# against the rules.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${output}")
endif()
set(expected
  "lib/wessomar/src/boundary/api.cpp: #include <readers/raster_readers.h>: boundary may include only its own folder and processing, dispatch, decode, wessomar"
  "lib/wessomar/src/decode/reaches_up.h: #include \"dispatch/decode.h\": decode may include only its own folder and wessomar"
  "lib/wessomar/src/dicom/dicom_jpeg.cpp: #include \"readers/raster_codecs.h\": dicom may include only its own folder and decode, wessomar"
  "lib/wessomar/src/gadgets/thing.h: folder \"gadgets\" has no layering rule"
  "lib/wessomar/src/processing/renderer.cpp: #include \"dicom/dicom_session.h\": processing may include only its own folder and decode, wessomar"
  "lib/wessomar/src/readers/raster_decoder.cpp: #include \"dicom/information_xml.h\": readers may include only its own folder and decode, wessomar"
  "CheckLayering: 6 include(s) against the layers in 7 files")
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${line}\n--- report:\n${output}")
  endif()
endforeach()
