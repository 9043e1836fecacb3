# File kinds, packages and the presentation state: no display, no processing library.
brinvale_test(image_package_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/package_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presentation_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unpack_folder_test.cpp
  LIBS image)
