# The file-backed settings registry.
brinvale_test(platform_registry_file_tests SOURCES registry_file_test.cpp LIBS platform)
