# The library's algorithm ids are written as numbers nowhere outside the
# library and the one header of the binding that is checked against it
# (cmake/CheckLibraryIds.cmake): the check over this tree, and the check
# itself over a tree made to break it.
set(ids_check ${CMAKE_SOURCE_DIR}/cmake/CheckLibraryIds.cmake)
set(ids_header ${CMAKE_SOURCE_DIR}/lib/wessomar/include/wessomar/ids.h)
add_test(NAME library_ids COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DIDS_HEADER=${ids_header} -P ${ids_check})
add_test(NAME library_ids_check_reports_bare_ids
  COMMAND ${CMAKE_COMMAND} -DCHECK=${ids_check} -DIDS_HEADER=${ids_header}
          -P ${CMAKE_CURRENT_LIST_DIR}/library_ids/check_fixture.cmake)
