# Plane geometry of the shapes: free functions, Bezier segments, clipping and
# the Catmull-Rom construction. No display needed.
brinvale_test(annotation_plane_geometry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plane_geometry_test.cpp
  LIBS annotation GTest::gmock)
