# Pointer confinement: the requests the platform layer keeps, and, on the
# display server, the pointer held inside the rectangle.
brinvale_test(platform_pointer_confinement_tests SOURCES pointer_confinement_test.cpp LIBS platform)
brinvale_test(platform_pointer_confinement_gui_tests GUI SOURCES pointer_confinement_gui_test.cpp LIBS platform)
# The real pointer moves: no other test may put a window under it meanwhile.
set_tests_properties(platform_pointer_confinement_gui_tests PROPERTIES RUN_SERIAL TRUE)
