# Zip archives written and extracted; the progress dialog needs the display.
brinvale_test(offpath_zip_tests GUI SOURCES zip_archive_test.cpp LIBS offpath)
