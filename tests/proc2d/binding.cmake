# The binding of the processing library, tested against small stand-in
# libraries, each named like the real one in a folder of its own.
set(PROC2D_BINDING_FAKES ${CMAKE_BINARY_DIR}/tests/proc2d/binding)
foreach(variant complete no_optional no_required)
  set(target proc2d_binding_fake_${variant})
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fakes/binding_fake.c)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME wessomar
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${PROC2D_BINDING_FAKES}/${variant})
endforeach()
target_compile_definitions(proc2d_binding_fake_no_optional PRIVATE FAKE_WITHOUT_OPTIONAL)
target_compile_definitions(proc2d_binding_fake_no_required PRIVATE FAKE_WITHOUT_EXECUTE)

# A library found only through the executable's own folder.
add_library(proc2d_binding_fake_beside SHARED ${CMAKE_CURRENT_LIST_DIR}/fakes/binding_fake.c)
target_include_directories(proc2d_binding_fake_beside PRIVATE ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
set_target_properties(proc2d_binding_fake_beside PROPERTIES
  OUTPUT_NAME proc2d_beside_exe_fake
  C_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

brinvale_test(proc2d_binding_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/binding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_module_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_bitmap_test.cpp
  LIBS proc2d platform)
target_compile_definitions(proc2d_binding_tests PRIVATE
  PROC2D_BINDING_FAKES="${PROC2D_BINDING_FAKES}"
  PROC2D_BESIDE_EXE_FAKE="$<TARGET_FILE_NAME:proc2d_binding_fake_beside>")
add_dependencies(proc2d_binding_tests
  proc2d_binding_fake_complete proc2d_binding_fake_no_optional proc2d_binding_fake_no_required
  proc2d_binding_fake_beside)
