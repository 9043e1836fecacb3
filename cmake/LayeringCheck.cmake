# The check behind the layering rules (CheckLayering.cmake for src/,
# CheckLibraryLayering.cmake for the processing library's sources). A rule file
# sets, for the folders under one tree:
#   layers              the folders that have a rule
#   allowed_<folder>    the folders each may include besides itself
#   project_folders     the folders the rules speak of (includes of any other,
#                       such as system and third-party libraries or headers the
#                       build generates, are not layering)
# and calls check_layering(<tree> <rule file>). It reads every #include of a
# project folder ("folder/..." or <folder/...>) in the .h and .cpp files under
# <SOURCE_DIR>/<tree> and fails, naming the file, the include and the rule, on
# any include the folder's rule does not allow.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering: pass -DSOURCE_DIR=<the source tree>")
endif()

function(check_layering tree rule_file)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${tree}/*.h ${SOURCE_DIR}/${tree}/*.cpp)
  list(SORT files)
  string(LENGTH "${tree}/" tree_length)

  set(faults 0)
  foreach(file ${files})
    string(SUBSTRING "${file}" ${tree_length} -1 inner)
    string(REGEX REPLACE "^([^/]+)/.*" "\\1" layer "${inner}")
    if(layer STREQUAL inner)
      continue()  # directly in the tree: no folder, no rule
    endif()
    if(NOT layer IN_LIST layers)
      message("${file}: folder \"${layer}\" has no layering rule (add it to ${rule_file})")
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
    message(FATAL_ERROR "CheckLayering: ${faults} include(s) against the layers in ${count} files under ${tree}")
  endif()
  message("CheckLayering: ${count} files under ${tree}, every include goes down")
endfunction()
