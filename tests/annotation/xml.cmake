# The annotation document: the writer, the reader, the document text around
# them, the committed fixture that holds every node type, and malformed texts.
# Texts measure themselves, so the binary needs the X display.
brinvale_test(annotation_xml_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/xml_round_trip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_malformed_test.cpp
  LIBS annotation)
target_compile_definitions(annotation_xml_tests PRIVATE
  ANNOTATION_XML_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
  ANNOTATION_XML_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/xml-fuzz-corpus")
