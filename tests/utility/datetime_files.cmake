# Date and time texts; file, folder and path texts; text fitting.
brinvale_test(utility_datetime_tests
  SOURCES datetime_format_test.cpp datetime_parse_test.cpp datetime_zone_test.cpp
  LIBS utility)
# The toolkit keeps the first UTC offset it sees, so each zone is a run of its own.
brinvale_test_variant(utility_datetime_zone_cet utility_datetime_tests FILTER "UtcOffset*" ENV TZ=CET-1)
brinvale_test_variant(utility_datetime_zone_cet_dst utility_datetime_tests FILTER "UtcOffset*"
  ENV "TZ=CET-1CEST,M3.5.0,M10.5.0/3")
brinvale_test_variant(utility_datetime_zone_est utility_datetime_tests FILTER "UtcOffset*" ENV TZ=EST5)
brinvale_test_variant(utility_datetime_zone_utc utility_datetime_tests FILTER "UtcOffset*" ENV TZ=UTC0)
brinvale_test_variant(utility_datetime_zone_ist utility_datetime_tests FILTER "UtcOffset*" ENV TZ=IST-5:30)

# Text fitting measures with a memory DC, so this binary needs the display.
brinvale_test(utility_files_tests GUI
  SOURCES files_read_write_test.cpp files_paths_test.cpp files_folders_test.cpp text_fit_test.cpp
  LIBS utility)
