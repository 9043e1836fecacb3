# Every outside dependency comes from Debian's packages (scripts/install-deps).
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem date_time system thread)
find_package(Threads REQUIRED)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(brinvale_tinyxml INTERFACE)
target_include_directories(brinvale_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(brinvale_tinyxml INTERFACE ${TINYXML_LIBRARY})
# The library was built with its standard-string interface; every user must agree.
target_compile_definitions(brinvale_tinyxml INTERFACE TIXML_USE_STL)

# wxWidgets as two interface targets: the base library alone, and base with the GUI.
add_library(brinvale_wxbase INTERFACE)
add_library(brinvale_wxgui INTERFACE)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
target_include_directories(brinvale_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(brinvale_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(brinvale_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(brinvale_wxbase INTERFACE ${wxWidgets_LIBRARIES})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
target_include_directories(brinvale_wxgui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(brinvale_wxgui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(brinvale_wxgui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(brinvale_wxgui INTERFACE ${wxWidgets_LIBRARIES})

add_library(brinvale_boost INTERFACE)
target_link_libraries(brinvale_boost INTERFACE Boost::headers Boost::filesystem Boost::date_time Boost::system Threads::Threads)
target_compile_definitions(brinvale_boost INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS BOOST_ALLOW_DEPRECATED_HEADERS)

if(BRINVALE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BRINVALE_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    set(BRINVALE_BENCH OFF)
  endif()
endif()
