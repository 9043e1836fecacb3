# The visitor and the calibration setter over the model's shape classes: which
# visit each class reaches, how the defaults forward, how groups walk their
# children. Needs the X display (styles read the toolkit's GUI font).
file(GLOB ANNOTATION_VISITOR_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/visitor_*.cpp)

brinvale_test(annotation_visitor_tests GUI
  SOURCES ${ANNOTATION_VISITOR_TEST_SOURCES}
  LIBS annotation GTest::gmock)
