# What the processing library is built from; included by the library and by
# the tests that write its fixtures (imported targets are per directory).
find_package(DCMTK REQUIRED CONFIG)
# Not find_package(OpenJPEG): Debian's config files warn about missing tools.
find_path(WESSOMAR_OPENJPEG_INCLUDE openjpeg.h PATH_SUFFIXES openjpeg-2.5 REQUIRED)
find_library(WESSOMAR_OPENJPEG_LIBRARY openjp2 REQUIRED)
# JPEG-LS is decoded with CharLS 2 (the imported target `charls`), not with
# DCMTK's bundled decoder. The library does not link DCMTK's JPEG-LS codec:
# DCMTK's own copy of CharLS exports the same old JpegLs* entry points with
# other parameter structures. A program that uses that codec beside the
# library (the tests' fixtures, the benchmarks' reference) calls
# wessomar_toolkit_jpegls_first(<target>): DCMTK's CharLS then comes first in
# the program's symbol lookup, whatever order the link line has.
find_package(charls 2.2 REQUIRED CONFIG)
function(wessomar_toolkit_jpegls_first target)
  target_link_libraries(${target} PRIVATE DCMTK::dcmjpls)
  target_link_options(${target} BEFORE PRIVATE
    "LINKER:--push-state,--no-as-needed" "$<TARGET_FILE:DCMTK::dcmtkcharls>" "LINKER:--pop-state")
endfunction()
# OpenCV's core (the picture type, conversions) and imgproc (colour
# conversions, scaling, filters); not its image codecs, which bring GDAL and
# over a hundred more libraries into every process that loads the library.
# Tests and benchmarks that write fixtures find imgcodecs themselves.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
# The decoders inflate deflated datasets and read ordinary image files with
# the codec libraries themselves (quietly): PNG, JPEG, TIFF, WebP (no CMake
# package of its own on Debian: pkg-config).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WESSOMAR_WEBP REQUIRED IMPORTED_TARGET libwebp)
# File queries (sizes, times, canonical paths) through the same file-system
# library as the viewer.
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
