# What the processing library is built from; included by the library and by
# the tests that write its fixtures (imported targets are per directory).
find_package(DCMTK REQUIRED CONFIG)
# Not find_package(OpenJPEG): Debian's config files warn about missing tools.
find_path(WESSOMAR_OPENJPEG_INCLUDE openjpeg.h PATH_SUFFIXES openjpeg-2.5 REQUIRED)
find_library(WESSOMAR_OPENJPEG_LIBRARY openjp2 REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs)
# The decoders inflate deflated datasets and read PNG and JPEG themselves (quietly).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# TIFF headers are read with libtiff before OpenCV decodes: a file's first
# directory may lie anywhere in it.
find_package(TIFF REQUIRED)
