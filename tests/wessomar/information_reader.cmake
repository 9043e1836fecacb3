# The library's image information read by the viewer's own reader: links the
# library's static twin (entry points and fixtures) and the viewer's proc2d.
brinvale_test(wessomar_information_reader_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/information_reader_test.cpp
  LIBS wessomar_decode_fixtures wessomar_decode_testlib proc2d)
wessomar_toolkit_jpegls_first(wessomar_information_reader_tests)
