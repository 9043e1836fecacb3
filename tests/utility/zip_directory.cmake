# The central directory of zip archives, read as the archive records it.
brinvale_test(utility_zip_directory_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_directory_test.cpp LIBS utility)
