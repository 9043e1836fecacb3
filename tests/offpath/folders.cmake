# Folder copying and listing, file queries, type icons and the file manager
# (the icons need the display).
brinvale_test(offpath_folder_tests GUI
  SOURCES folder_copy_test.cpp folder_listing_test.cpp file_queries_test.cpp file_shell_test.cpp
  LIBS offpath)
