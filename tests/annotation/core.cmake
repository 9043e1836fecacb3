# The annotation model's core: geometry, the node tree with its notifications,
# interaction, states, defaults and ids.
brinvale_test(annotation_core_tests GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_geometry_test.cpp
  LIBS annotation GTest::gmock)
