# Tests of the processing library's decoding side. They compile the decoding
# sources into a test-only library of their own, so they reach DecodeFile and
# the decoders' helpers directly, whatever the shared library's layout.
find_package(DCMTK REQUIRED CONFIG)
# OpenJPEG's own CMake files name tools Debian does not ship; find it plainly.
find_path(WESSOMAR_OPENJPEG_INCLUDE openjpeg.h PATH_SUFFIXES openjpeg-2.5 REQUIRED)
find_library(WESSOMAR_OPENJPEG_LIBRARY openjp2 REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

set(wessomar_src ${CMAKE_SOURCE_DIR}/lib/wessomar/src)
file(GLOB wessomar_decode_sources CONFIGURE_DEPENDS
  ${wessomar_src}/decode*.cpp ${wessomar_src}/dicom*.cpp
  ${wessomar_src}/raster*.cpp ${wessomar_src}/information*.cpp)
add_library(wessomar_decode_testlib STATIC ${wessomar_decode_sources})
target_include_directories(wessomar_decode_testlib PUBLIC ${wessomar_src} ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
target_include_directories(wessomar_decode_testlib SYSTEM PUBLIC ${WESSOMAR_OPENJPEG_INCLUDE} ${OpenCV_INCLUDE_DIRS})
target_link_libraries(wessomar_decode_testlib PUBLIC
  DCMTK::dcmdata DCMTK::dcmjpeg DCMTK::dcmjpls DCMTK::dcmimgle DCMTK::oflog DCMTK::ofstd
  ${WESSOMAR_OPENJPEG_LIBRARY} opencv_core opencv_imgproc opencv_imgcodecs ZLIB::ZLIB PNG::PNG JPEG::JPEG)

# Fixtures: DCMTK's encoders write every transfer syntax, OpenJPEG the JPEG 2000 ones.
add_library(wessomar_decode_fixtures STATIC ${CMAKE_CURRENT_SOURCE_DIR}/decode_fixtures.cpp)
target_link_libraries(wessomar_decode_fixtures PUBLIC wessomar_decode_testlib DCMTK::dcmimage GTest::gtest)

brinvale_test(wessomar_decode_tests
  SOURCES decode_test.cpp decode_information_test.cpp decode_malformed_test.cpp
  LIBS wessomar_decode_fixtures wessomar_decode_testlib brinvale_tinyxml)
