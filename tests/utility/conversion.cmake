# Text, number and boolean conversion, the double value, XML attributes and tooth names.
brinvale_test(utility_conversion_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/conversion_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/double_value_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teeth_test.cpp
  LIBS utility)
