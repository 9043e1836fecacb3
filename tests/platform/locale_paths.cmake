# The user's date and time pictures, the time zone and the path rules of this system.
brinvale_test(platform_locale_tests
  SOURCES locale_pictures_test.cpp paths_test.cpp time_zone_test.cpp
  LIBS platform)
brinvale_test_variant(platform_locale_zone_ist platform_locale_tests FILTER "StandardUtcOffset*" ENV TZ=IST-5:30)
brinvale_test_variant(platform_locale_zone_cet_dst platform_locale_tests FILTER "StandardUtcOffset*"
  ENV "TZ=CET-1CEST,M3.5.0,M10.5.0/3")
