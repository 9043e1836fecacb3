# The public headers compile as strict C: the id header is meant for C callers
# as much as for the viewer. Building this object is the check.
add_library(wessomar_headers_as_c OBJECT ${CMAKE_CURRENT_LIST_DIR}/ids_c_check.c)
target_include_directories(wessomar_headers_as_c PRIVATE ${CMAKE_SOURCE_DIR}/lib/wessomar/include)
set_target_properties(wessomar_headers_as_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(wessomar_headers_as_c PRIVATE -pedantic-errors -Werror)
