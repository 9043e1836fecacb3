# Includes only go down: each folder under src/ may include its own headers and
# those of the folders its rule names, nothing above or beside it (the check
# itself: LayeringCheck.cmake; the processing library's sources have rules of
# their own, CheckLibraryLayering.cmake).
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayeringCheck.cmake)

# The folders each folder may include besides itself; "wessomar" is the
# processing library's public headers, which only the binding sees.
# offpath and offpath_platform hold what the viewer never calls: no folder on
# the viewer's path may include them, and they sit beside utility and platform.
set(layers app image widgets theme annotation proc2d offpath utility tracelog offpath_platform platform)
set(allowed_app image widgets theme annotation proc2d utility tracelog platform)
set(allowed_image proc2d annotation utility tracelog platform)
set(allowed_widgets theme utility tracelog platform)
set(allowed_theme utility tracelog platform)
set(allowed_annotation utility tracelog platform)
set(allowed_proc2d utility tracelog platform wessomar)
set(allowed_offpath utility tracelog offpath_platform platform)
set(allowed_utility tracelog platform)
set(allowed_tracelog "")
set(allowed_offpath_platform platform)
set(allowed_platform "")
set(project_folders ${layers} wessomar)

check_layering(src cmake/CheckLayering.cmake)
