# The one writer of the DICOM files that tests and benchmarks make
# (dicom_fixture.h), apart from the test main: only the programs that write
# DICOM files link it, and DCMTK's encoders and OpenJPEG with it. Included by
# tests/CMakeLists.txt, and by bench/CMakeLists.txt when the tests are not built.
include(${CMAKE_SOURCE_DIR}/lib/wessomar/dependencies.cmake)
add_library(brinvale_test_dicom STATIC ${CMAKE_CURRENT_LIST_DIR}/dicom_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dicom_jpeg2000.cpp)
target_include_directories(brinvale_test_dicom PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_include_directories(brinvale_test_dicom SYSTEM PRIVATE ${WESSOMAR_OPENJPEG_INCLUDE})
target_link_libraries(brinvale_test_dicom PUBLIC
  DCMTK::dcmdata DCMTK::dcmjpeg DCMTK::dcmjpls DCMTK::dcmimage DCMTK::oflog DCMTK::ofstd
  ${WESSOMAR_OPENJPEG_LIBRARY} GTest::gtest)
# The writer's JPEG-LS encoder is DCMTK's, whose own copy of CharLS exports
# the entry points CharLS 2 (the processing library's) exports too: in every
# program that links the writer DCMTK's copy comes first in the symbol lookup
# (see wessomar_toolkit_jpegls_first).
target_link_options(brinvale_test_dicom BEFORE INTERFACE
  "LINKER:--push-state,--no-as-needed" "$<TARGET_FILE:DCMTK::dcmtkcharls>" "LINKER:--pop-state")
