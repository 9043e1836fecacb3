# The viewer's colour tables 1 to 4 and the processing library's are written
# twice, once on each side; this test holds them to the same entries. It links
# the library's static twin to read its tables directly (tests are outside the
# include layers of src/).
if(TARGET wessomar_internal)
  brinvale_test(proc2d_color_tables_match_library_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/color_tables_match_library_test.cpp
    LIBS proc2d wessomar_internal)
endif()
