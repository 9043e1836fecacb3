# Rows shared out between the calling thread and the helper threads: no display.
brinvale_test(image_row_chunks_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/row_chunks_test.cpp
  LIBS image)
