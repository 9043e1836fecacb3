# The visitor and the calibration setter, over stand-ins that carry the shape
# classes' names (visits take the named classes). They are kept to this binary
# so that no other test links a class of those names; when the model's own
# shape classes arrive, these tests move to them. Needs the X display (styles
# read the toolkit's GUI font).
file(GLOB ANNOTATION_VISITOR_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/visitor_*.cpp)

brinvale_test(annotation_visitor_tests GUI
  SOURCES ${ANNOTATION_VISITOR_TEST_SOURCES}
  LIBS annotation GTest::gmock)
