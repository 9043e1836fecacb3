# End requests (signals): the first reaches the main loop, a second ends the
# process at once after removing the paths kept for that.
brinvale_test(platform_end_requests_tests SOURCES end_requests_test.cpp LIBS platform)
# Removing a folder tree from an open folder without following a link.
brinvale_test(platform_tree_removal_tests SOURCES tree_removal_test.cpp LIBS platform)
