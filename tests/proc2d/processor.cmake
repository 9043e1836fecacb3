# The image processor against a scriptable stand-in library that the test
# binary links directly (the binding opens the same file, so both share one
# instance), plus the processor's own helpers.
set(PROC2D_FAKE_DIR ${CMAKE_BINARY_DIR}/tests/proc2d/scriptable)
add_library(proc2d_scriptable_fake SHARED ${CMAKE_CURRENT_LIST_DIR}/fakes/scriptable_fake.cpp)
target_include_directories(proc2d_scriptable_fake PRIVATE
  ${CMAKE_SOURCE_DIR}/lib/wessomar/include ${CMAKE_CURRENT_LIST_DIR})
set_target_properties(proc2d_scriptable_fake PROPERTIES
  OUTPUT_NAME wessomar
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${PROC2D_FAKE_DIR})

brinvale_test(proc2d_processor_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_library.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_information_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dib_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/histogram_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bitmap_bits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_processor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_processor_pictures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_processor_local_test.cpp
  LIBS proc2d proc2d_scriptable_fake)
target_compile_definitions(proc2d_processor_tests PRIVATE PROC2D_FAKE_DIR="${PROC2D_FAKE_DIR}")
# The image information's date-time texts under a fixed zone, in a run of their own.
brinvale_test_variant(proc2d_information_zone_cet proc2d_processor_tests
  FILTER "ImageInformationUnderZone*" ENV TZ=CET-1)
