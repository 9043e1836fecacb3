# Locks on files, within one process and between processes.
brinvale_test(platform_file_lock_tests SOURCES file_lock_test.cpp LIBS platform)
