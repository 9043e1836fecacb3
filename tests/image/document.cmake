# The image document against the real processing library, loaded from the
# build's processing folder as the viewer loads it. Renders, so it needs the display.
if(TARGET wessomar)
  brinvale_test(image_document_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/bitmap_reversal_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/document_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/document_load_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/image_fixtures.cpp
      ${CMAKE_CURRENT_LIST_DIR}/package_fixtures.cpp
    LIBS image brinvale_test_dicom)
  target_compile_definitions(image_document_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}"
                                                         BRINVALE_SLOW_SAMPLE="${CMAKE_BINARY_DIR}/sample/slow.dcm")
  add_dependencies(image_document_tests wessomar wessomar_slow_sample)
endif()
