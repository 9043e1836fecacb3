# Includes only go down: each folder under src/ may include its own headers and
# those of the folders its rule names, nothing above or beside it. Reads every
# #include of a project folder ("folder/..." or <folder/...>) in the .h and
# .cpp files under <SOURCE_DIR>/src and fails, naming the file, the include and
# the rule, on any include the folder's rule does not allow.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering: pass -DSOURCE_DIR=<tree that holds src/>")
endif()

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
# The folders the rules speak of. Includes of other folders (system and
# third-party libraries, headers the build generates) are not layering.
set(project_folders ${layers} wessomar)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(SORT files)

set(faults 0)
foreach(file ${files})
  string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" layer "${file}")
  if(layer STREQUAL file)
    continue()  # directly in src/: no folder, no rule
  endif()
  if(NOT layer IN_LIST layers)
    message("${file}: folder \"${layer}\" has no layering rule (add it to cmake/CheckLayering.cmake)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 quote)
    list(GET parts 1 path)
    string(REGEX REPLACE "/.*" "" folder "${path}")
    if(folder STREQUAL layer OR folder IN_LIST allowed_${layer})
      continue()
    endif()
    if(NOT folder IN_LIST project_folders)
      continue()
    endif()
    if(allowed_${layer})
      string(REPLACE ";" ", " rule "${layer} may include only its own folder and ${allowed_${layer}}")
    else()
      set(rule "${layer} may include only its own folder")
    endif()
    if(quote STREQUAL "<")
      set(shown "<${path}>")
    else()
      set(shown "\"${path}\"")
    endif()
    message("${file}: #include ${shown}: ${rule}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

list(LENGTH files count)
if(faults GREATER 0)
  message(FATAL_ERROR "CheckLayering: ${faults} include(s) against the layers in ${count} files")
endif()
message("CheckLayering: ${count} files, every include goes down")
