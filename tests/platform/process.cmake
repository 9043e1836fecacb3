# Child processes and the process list of this system.
brinvale_test(platform_process_tests SOURCES process_test.cpp LIBS platform)
