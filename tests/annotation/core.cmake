# The annotation model's core: geometry, the node tree with its notifications,
# interaction, states, defaults, ids and handle drawing. The drawing tests use
# the recording graphics context of this folder, which reads paths through Cairo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ANNOTATION_CORE_CAIRO REQUIRED IMPORTED_TARGET cairo)

brinvale_test(annotation_core_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_notify_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_interaction_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_defaults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawing_recorder.cpp
  LIBS annotation GTest::gmock PkgConfig::ANNOTATION_CORE_CAIRO)
