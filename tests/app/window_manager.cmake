# The floating adjustment window under a window manager (openbox), on a display
# of its own that tests/app/under_openbox starts: the manager's drag of the
# main window and its close key.
if(TARGET wessomar)
  add_executable(app_window_manager_tests
    ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_manager_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x_windows.cpp)
  target_link_libraries(app_window_manager_tests PRIVATE brinvale_test_main_gui app brinvale_test_dicom)
  target_include_directories(app_window_manager_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(app_window_manager_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}"
                                                              BRINVALE_THEME_DIR="${BRINVALE_THEME_DIR}")
  add_dependencies(app_window_manager_tests wessomar brinvale_theme_archive)
  add_test(NAME app_window_manager_tests
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/under_openbox $<TARGET_FILE:app_window_manager_tests>)
  set_tests_properties(app_window_manager_tests PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR} LABELS gui)
endif()
