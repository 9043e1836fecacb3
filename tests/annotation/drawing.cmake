# Drawing of the annotation model: the style, the drawing context, the canvas,
# the composite and the drawable bases. Two harnesses serve them: a recording
# graphics context (exact geometry) and pixel probes drawn through a memory DC
# with a wxGCDC over it, as the viewer draws. Needs the X display.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRINVALE_CAIRO REQUIRED IMPORTED_TARGET cairo)

file(GLOB ANNOTATION_DRAWING_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/drawing_*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composite_*.cpp)

brinvale_test(annotation_drawing_tests GUI
  SOURCES ${ANNOTATION_DRAWING_TEST_SOURCES}
  LIBS annotation GTest::gmock PkgConfig::BRINVALE_CAIRO)
