# The shapes and the measurements over them: closed outlines, texts, point
# lists, curves, the canal and the implant, lines, perpendicular lines, angles,
# landmarks and the measured shapes with their value labels. Geometry is checked
# on the shapes themselves, drawing through the recording graphics context and
# through pixel probes on the viewer's own drawing path. Needs the X display
# (fonts, the measuring context, memory bitmaps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ANNOTATION_SHAPES_CAIRO REQUIRED IMPORTED_TARGET cairo)

file(GLOB ANNOTATION_SHAPES_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/shapes_*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measurement_*.cpp)

brinvale_test(annotation_shapes_tests GUI
  SOURCES ${ANNOTATION_SHAPES_TEST_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/drawing_recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawing_pixels.cpp
  LIBS annotation GTest::gmock PkgConfig::ANNOTATION_SHAPES_CAIRO)
