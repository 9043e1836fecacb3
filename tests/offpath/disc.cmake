# Free space of volumes and of discs in recorders, with a stand-in storage.
brinvale_test(offpath_disc_tests SOURCES disc_recorders_test.cpp LIBS offpath)
