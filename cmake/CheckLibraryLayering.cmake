# Includes only go down in the processing library's sources too: each folder
# under lib/wessomar/src may include its own headers and those of the folders
# its rule names (the check itself: LayeringCheck.cmake).
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLibraryLayering.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayeringCheck.cmake)

# From the top: the C entry points; the processing beside the dispatcher that
# sniffs a file and picks its decoder; the DICOM decoder beside the readers of
# ordinary image files; what every decoder shares (limits, the decoded image,
# the codecs both kinds of file use, the information XML). "wessomar" is the
# library's public headers, which every folder may see.
set(layers boundary processing dispatch dicom readers decode)
set(allowed_boundary processing dispatch decode wessomar)
set(allowed_processing decode wessomar)
set(allowed_dispatch dicom readers decode wessomar)
set(allowed_dicom decode wessomar)
set(allowed_readers decode wessomar)
set(allowed_decode wessomar)
set(project_folders ${layers} wessomar)

check_layering(lib/wessomar/src cmake/CheckLibraryLayering.cmake)
