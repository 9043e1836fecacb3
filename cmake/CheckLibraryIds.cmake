# The processing library's algorithm ids have one home, the library's id
# header; the binding republishes the ones the viewer names in
# src/proc2d/library_ids.h, where each is checked against the library at
# compile time. Reads every algorithm number of <IDS_HEADER> and fails, naming
# file and line, wherever one is written as a bare number in the .h and .cpp
# files under <SOURCE_DIR>/src, bench and tests. Not checked: that one header,
# the library's own tests (tests/wessomar, whose stored processing-state texts
# carry the numbers as a file does) and the fixture trees of the checks.
# Numbers inside dotted DICOM uids (1.2.840.10008...) are not ids.
#
#   cmake -DSOURCE_DIR=<tree> -DIDS_HEADER=<wessomar/ids.h> -P CheckLibraryIds.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT IDS_HEADER)
  message(FATAL_ERROR "CheckLibraryIds: pass -DSOURCE_DIR=<tree> and -DIDS_HEADER=<the library's id header>")
endif()

file(STRINGS ${IDS_HEADER} definitions REGEX "WSM_ALGO_[A-Z0-9_]+[ \t]*=[ \t]*[0-9]+")
set(ids "")
foreach(definition ${definitions})
  string(REGEX REPLACE ".*WSM_ALGO_[A-Z0-9_]+[ \t]*=[ \t]*([0-9]+).*" "\\1" id "${definition}")
  list(APPEND ids ${id})
endforeach()
list(REMOVE_DUPLICATES ids)
list(LENGTH ids id_count)
if(id_count EQUAL 0)
  message(FATAL_ERROR "CheckLibraryIds: no algorithm ids found in ${IDS_HEADER}")
endif()
string(REPLACE ";" "|" alternatives "${ids}")
set(bare "(^|[^0-9.])(${alternatives})([^0-9.]|$)")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
list(SORT files)

set(faults 0)
foreach(file ${files})
  if(file STREQUAL "src/proc2d/library_ids.h" OR file MATCHES "^tests/(wessomar/|.*/fixture/)")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${bare}")
  foreach(line ${lines})
    string(REGEX MATCH "${bare}" found "${line}")
    string(REGEX REPLACE "${bare}" "\\2" number "${found}")
    string(STRIP "${line}" shown)
    message("${file}: algorithm id ${number} written as a number: ${shown}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

list(LENGTH files count)
if(faults GREATER 0)
  message(FATAL_ERROR "CheckLibraryIds: ${faults} bare algorithm id(s) in ${count} files")
endif()
message("CheckLibraryIds: ${count} files, ${id_count} algorithm ids, none written as a number")
