# The file-backed settings registry.
brinvale_test(platform_registry_tests SOURCES registry_test.cpp LIBS platform)
