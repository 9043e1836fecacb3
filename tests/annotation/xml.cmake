# The annotation document: the writer, the reader, the document text around
# them, the committed fixture that holds every node type, and malformed texts.
# Texts measure themselves, so the binary needs the X display.
brinvale_test(annotation_xml_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/xml_round_trip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_malformed_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_limits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_fuzz_test.cpp
  LIBS annotation)
target_compile_definitions(annotation_xml_tests PRIVATE
  ANNOTATION_XML_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
  ANNOTATION_XML_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/xml-fuzz-corpus")

# fuzz_annotation_xml, which scripts/test --sanitize runs for a bounded time
# beside the load-path fuzzer: with clang the libFuzzer target, on its own copy
# of the annotation model and the XML helper instrumented for coverage; with
# g++ (no libFuzzer) a random mutation driver with the same command line and
# the same check per input. The mutation test above (AnnotationFuzz) runs in
# every build either way.
set(annotation_xml_fixture ${CMAKE_CURRENT_LIST_DIR}/fixtures/annotation_every_node.xml)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(GLOB_RECURSE annotation_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/annotation/*.cpp)
  add_library(annotation_xml_fuzzlib STATIC ${annotation_fuzz_sources} ${CMAKE_SOURCE_DIR}/src/utility/xml.cpp
    ${CMAKE_SOURCE_DIR}/lib/xmldepth/xml_depth.cpp)
  target_include_directories(annotation_xml_fuzzlib PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/lib/xmldepth/include)
  target_link_libraries(annotation_xml_fuzzlib PUBLIC utility tracelog brinvale_wxgui brinvale_boost brinvale_tinyxml)
  target_compile_options(annotation_xml_fuzzlib PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(fuzz_annotation_xml ${CMAKE_CURRENT_LIST_DIR}/xml_fuzz_target.cpp)
  target_include_directories(fuzz_annotation_xml PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_annotation_xml PRIVATE ANNOTATION_XML_FIXTURE="${annotation_xml_fixture}")
  target_link_libraries(fuzz_annotation_xml PRIVATE annotation_xml_fuzzlib)
  target_compile_options(fuzz_annotation_xml PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_annotation_xml PRIVATE -fsanitize=fuzzer)
elseif(BRINVALE_SANITIZE)
  add_executable(fuzz_annotation_xml ${CMAKE_CURRENT_LIST_DIR}/xml_fuzz_driver.cpp)
  target_include_directories(fuzz_annotation_xml PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_annotation_xml PRIVATE ANNOTATION_XML_FIXTURE="${annotation_xml_fixture}")
  target_link_libraries(fuzz_annotation_xml PRIVATE annotation)
endif()
