# Starting and waiting for programs, the modal wait, named mutexes (across
# processes through a holder of their own), process lookup and the desktop's
# windows through a stand-in. The modal wait needs the display.
add_executable(named_mutex_holder named_mutex_holder.cpp)
target_link_libraries(named_mutex_holder PRIVATE offpath)
add_executable(window_owner window_owner.cpp)
target_link_libraries(window_owner PRIVATE brinvale_wxgui)
brinvale_test(offpath_process_tests GUI
  SOURCES processes_test.cpp named_mutex_test.cpp desktop_windows_test.cpp
  LIBS offpath
  ENV "NAMED_MUTEX_HOLDER=$<TARGET_FILE:named_mutex_holder>" "WINDOW_OWNER=$<TARGET_FILE:window_owner>")
add_dependencies(offpath_process_tests named_mutex_holder window_owner)
