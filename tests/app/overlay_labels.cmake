# The overlay labels as the view draws them, over the scriptable stand-in
# library, which answers the values that the real one never gives.
brinvale_test(app_overlay_labels_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/overlay_labels_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/image/fake_document.cpp
    ${CMAKE_SOURCE_DIR}/tests/proc2d/fake_library.cpp
  LIBS app proc2d_scriptable_fake)
target_compile_definitions(app_overlay_labels_tests PRIVATE
  PROC2D_FAKE_DIR="${CMAKE_BINARY_DIR}/tests/proc2d/scriptable")
