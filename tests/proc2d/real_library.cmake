# The image processor against the real processing library, loaded from the
# build's processing folder as the viewer loads it.
if(TARGET wessomar)
  brinvale_test(proc2d_real_library_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_library_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/real_library_features_test.cpp
    LIBS proc2d brinvale_test_dicom)
  target_compile_definitions(proc2d_real_library_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}")
  add_dependencies(proc2d_real_library_tests wessomar)
endif()
