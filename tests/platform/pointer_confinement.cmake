# Pointer confinement: the requests the platform layer keeps.
brinvale_test(platform_pointer_confinement_tests SOURCES pointer_confinement_test.cpp LIBS platform)
