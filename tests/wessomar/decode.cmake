# Tests of the processing library's decoding side. They reach DecodeFile and the
# decoders' helpers through the library's static twin; the fixtures write files
# with DCMTK's encoders and OpenJPEG themselves.
include(${CMAKE_SOURCE_DIR}/lib/wessomar/dependencies.cmake)
# The fixtures and references are written and read with OpenCV's image codecs.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs)

set(wessomar_src ${CMAKE_SOURCE_DIR}/lib/wessomar/src)
set(wessomar_decode_links
  DCMTK::dcmdata DCMTK::dcmjpeg DCMTK::dcmimgle DCMTK::oflog DCMTK::ofstd
  ${WESSOMAR_OPENJPEG_LIBRARY} charls opencv_core opencv_imgproc opencv_imgcodecs ZLIB::ZLIB PNG::PNG JPEG::JPEG TIFF::TIFF
  PkgConfig::WESSOMAR_WEBP Boost::filesystem)
add_library(wessomar_decode_testlib INTERFACE)
target_include_directories(wessomar_decode_testlib INTERFACE ${wessomar_src} ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
target_include_directories(wessomar_decode_testlib SYSTEM INTERFACE ${WESSOMAR_OPENJPEG_INCLUDE} ${OpenCV_INCLUDE_DIRS})
target_link_libraries(wessomar_decode_testlib INTERFACE wessomar_internal ${wessomar_decode_links})

# Fixtures: the DICOM files in every transfer syntax come from the one writer
# (harness/dicom_fixture.h); the seeds of fuzzing and ordinary image files are
# written here.
add_library(wessomar_decode_fixtures STATIC ${CMAKE_CURRENT_SOURCE_DIR}/decode_fixtures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/raster_file_writers.cpp)
target_link_libraries(wessomar_decode_fixtures PUBLIC brinvale_test_dicom wessomar_decode_testlib GTest::gtest)

brinvale_test(wessomar_decode_tests
  SOURCES decode_test.cpp decode_information_test.cpp decode_malformed_test.cpp decode_fuzz_test.cpp
    decode_bounds_test.cpp decode_jpegls_test.cpp decode_raster_compare_test.cpp decode_raster_jpeg2000_test.cpp
    decode_raster_radiance_test.cpp decode_raster_bmp_test.cpp decode_encapsulated_test.cpp decode_parallel_test.cpp
  LIBS wessomar_decode_fixtures wessomar_decode_testlib brinvale_tinyxml)
wessomar_toolkit_jpegls_first(wessomar_decode_tests)
target_compile_definitions(wessomar_decode_tests PRIVATE
  WESSOMAR_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus")

# An image whose decoding takes about a second (several large JPEG 2000
# frames), for the tests that act while a load runs: <build>/sample/slow.dcm.
add_executable(wessomar_slow_sample_image ${CMAKE_CURRENT_SOURCE_DIR}/decode_slow_sample_tool.cpp)
target_link_libraries(wessomar_slow_sample_image PRIVATE brinvale_test_dicom)
set(slow_sample ${CMAKE_BINARY_DIR}/sample/slow.dcm)
add_custom_command(OUTPUT ${slow_sample}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:wessomar_slow_sample_image> ${slow_sample}
  DEPENDS wessomar_slow_sample_image
  COMMENT "Writing the slowly decoding sample image"
  VERBATIM)
add_custom_target(wessomar_slow_sample ALL DEPENDS ${slow_sample})

# fuzz_wessomar_load, which scripts/test --sanitize runs for a bounded time:
# with clang the libFuzzer target, on its own copy of the decoders instrumented
# for coverage; with g++ (no libFuzzer) a random mutation driver with the same
# command line and the same check per input. The mutation test above
# (DecodeFuzz) runs in every build either way.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # libFuzzer wants the decoders instrumented for coverage: a copy of their own.
  file(GLOB wessomar_decode_sources CONFIGURE_DEPENDS
    ${wessomar_src}/dispatch/*.cpp ${wessomar_src}/decode/*.cpp ${wessomar_src}/dicom/*.cpp
    ${wessomar_src}/readers/*.cpp)
  add_library(wessomar_decode_fuzzlib STATIC ${wessomar_decode_sources})
  target_include_directories(wessomar_decode_fuzzlib PUBLIC ${wessomar_src} ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
  target_include_directories(wessomar_decode_fuzzlib SYSTEM PUBLIC ${WESSOMAR_OPENJPEG_INCLUDE} ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(wessomar_decode_fuzzlib PUBLIC ${wessomar_decode_links})
  target_compile_options(wessomar_decode_fuzzlib PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(fuzz_wessomar_load ${CMAKE_CURRENT_SOURCE_DIR}/decode_fuzz_target.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/decode_fixtures.cpp ${CMAKE_CURRENT_SOURCE_DIR}/raster_file_writers.cpp)
  target_include_directories(fuzz_wessomar_load PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_wessomar_load PRIVATE wessomar_decode_fuzzlib brinvale_test_dicom GTest::gtest)
  target_compile_options(fuzz_wessomar_load PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_wessomar_load PRIVATE -fsanitize=fuzzer)
elseif(BRINVALE_SANITIZE)
  add_executable(fuzz_wessomar_load ${CMAKE_CURRENT_SOURCE_DIR}/decode_fuzz_driver.cpp)
  target_include_directories(fuzz_wessomar_load PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_wessomar_load PRIVATE wessomar_decode_fixtures wessomar_decode_testlib)
endif()
if(TARGET fuzz_wessomar_load)
  wessomar_toolkit_jpegls_first(fuzz_wessomar_load)
endif()
