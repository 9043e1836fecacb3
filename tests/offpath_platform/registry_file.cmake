# The file-backed settings registry.
brinvale_test(offpath_platform_registry_file_tests SOURCES registry_file_test.cpp LIBS offpath_platform)
