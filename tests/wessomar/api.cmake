# The processing library's entry points, pipeline, state and local processors.
# The tests link the library's static twin, which holds the same objects as
# the shared library and lets them look at inner counters; one test opens the
# shared library itself to check what it exports. The fixtures are written
# with OpenCV's image codecs, which the library itself does not link.
brinvale_test(wessomar_api_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/api_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_bitmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_handles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_parameters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_pipeline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_filter_strength_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_local_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_concurrency_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/api_frames_test.cpp
  LIBS wessomar_internal opencv_imgcodecs ${CMAKE_DL_LIBS})
target_compile_definitions(wessomar_api_tests PRIVATE WESSOMAR_SHARED_LIBRARY="$<TARGET_FILE:wessomar>")
add_dependencies(wessomar_api_tests wessomar)
