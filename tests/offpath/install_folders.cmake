# The maker's installation and data folders, under stand-in shell folders and
# a registry of the tests' own; the processing folder they build on is where
# the build puts the processing library.
brinvale_test(offpath_install_paths_tests SOURCES install_paths_test.cpp LIBS offpath)
target_compile_definitions(offpath_install_paths_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}")
