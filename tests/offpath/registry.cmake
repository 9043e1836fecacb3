# Settings of the system and of the maker's products, from a registry of the tests' own.
brinvale_test(offpath_registry_tests SOURCES registry_settings_test.cpp LIBS offpath)
