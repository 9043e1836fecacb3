# The document's overlay labels against the scriptable stand-in library, which
# answers the values that the real one never gives.
brinvale_test(image_document_labels_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/document_labels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_document.cpp
    ${CMAKE_SOURCE_DIR}/tests/proc2d/fake_library.cpp
  LIBS image proc2d_scriptable_fake)
target_compile_definitions(image_document_labels_tests PRIVATE
  PROC2D_FAKE_DIR="${CMAKE_BINARY_DIR}/tests/proc2d/scriptable")
