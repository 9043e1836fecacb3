# Work for the very end of a thread.
brinvale_test(platform_thread_end_tests SOURCES thread_end_test.cpp LIBS platform)
