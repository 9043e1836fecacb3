# The viewer's windows under a real display with the real processing library
# and the built theme archive.
if(TARGET wessomar)
  brinvale_test(app_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/geometry_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/overlay_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/main_panel_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/image_view_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/operate_window_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/render_part_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/readable_text_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/prompt_painting_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/x_windows.cpp
      ${CMAKE_SOURCE_DIR}/tests/image/package_fixtures.cpp
      ${CMAKE_SOURCE_DIR}/tests/image/image_fixtures.cpp
    LIBS app brinvale_test_dicom)
  target_compile_definitions(app_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}"
                                               BRINVALE_THEME_DIR="${BRINVALE_THEME_DIR}")
  add_dependencies(app_tests wessomar brinvale_theme_archive)
  # Windows of their own on the shared display, and the real pointer in the wheel test.
  set_tests_properties(app_tests PROPERTIES RUN_SERIAL TRUE)
endif()

# A load whose worker thread the system refuses. The test stands in for the
# system's thread call, as a sanitizer's runtime does too: not in sanitizer builds.
if(TARGET wessomar AND NOT BRINVALE_SANITIZE)
  brinvale_test(app_load_refused_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/load_refused_test.cpp
    LIBS app brinvale_test_dicom ${CMAKE_DL_LIBS})
  target_compile_definitions(app_load_refused_tests PRIVATE BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}"
                                                            BRINVALE_THEME_DIR="${BRINVALE_THEME_DIR}")
  add_dependencies(app_load_refused_tests wessomar brinvale_theme_archive)
  set_tests_properties(app_load_refused_tests PROPERTIES RUN_SERIAL TRUE)
endif()

# The executable itself on the display: started with a file, looked at through
# screen grabs, clicked, its window closed as a user closes it (offpath's
# window requests). Alone on the display, as it takes the whole screen and
# the pointer.
if(TARGET wessomar AND TARGET brinvale)
  brinvale_test(app_end_to_end_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/viewer_end_to_end_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/x_windows.cpp
      ${CMAKE_SOURCE_DIR}/tests/image/package_fixtures.cpp
    LIBS app brinvale_test_dicom offpath)
  target_compile_definitions(app_end_to_end_tests PRIVATE
    BRINVALE_PROCESSING_DIR="${BRINVALE_PROCESSING_DIR}" BRINVALE_THEME_DIR="${BRINVALE_THEME_DIR}"
    BRINVALE_VIEWER="$<TARGET_FILE:brinvale>" BRINVALE_SHOT_DIR="${CMAKE_BINARY_DIR}"
    BRINVALE_SLOW_SAMPLE="${CMAKE_BINARY_DIR}/sample/slow.dcm")
  add_dependencies(app_end_to_end_tests brinvale wessomar brinvale_theme_archive wessomar_slow_sample)
  set_tests_properties(app_end_to_end_tests PROPERTIES RUN_SERIAL TRUE)

  # The viewer installed with a stand-in library whose loads never end.
  add_library(app_stuck_library SHARED ${CMAKE_SOURCE_DIR}/tests/proc2d/fakes/binding_fake.c)
  target_include_directories(app_stuck_library PRIVATE ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
  target_compile_definitions(app_stuck_library PRIVATE FAKE_LOADS_NEVER_END)
  set_target_properties(app_stuck_library PROPERTIES
    OUTPUT_NAME wessomar
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/app/stuck)
  brinvale_test(app_stuck_load_end_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stuck_load_end_test.cpp)
  target_compile_definitions(app_stuck_load_end_tests PRIVATE
    BRINVALE_VIEWER="$<TARGET_FILE:brinvale>" BRINVALE_THEME_DIR="${BRINVALE_THEME_DIR}"
    BRINVALE_STUCK_LIBRARY="$<TARGET_FILE:app_stuck_library>")
  add_dependencies(app_stuck_load_end_tests brinvale brinvale_theme_archive app_stuck_library)
endif()
