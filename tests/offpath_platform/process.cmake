# Child processes and the process list of this system.
brinvale_test(offpath_platform_process_tests SOURCES process_test.cpp LIBS offpath_platform)
