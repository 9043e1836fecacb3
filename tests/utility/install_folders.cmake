# The processing and executable folders, shell and per-user folders; the
# processing folder is checked against where the build puts the processing library.
brinvale_test(utility_folders_tests
  SOURCES install_paths_test.cpp user_folders_test.cpp
  LIBS utility)
target_compile_definitions(utility_folders_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}")
