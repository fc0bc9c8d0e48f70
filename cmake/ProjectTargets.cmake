# Helpers that give every directory the same shape: the sources of a directory form one
# library (found by glob, so adding a file needs no edit here), tests are one GoogleTest
# program per test directory.
include(GoogleTest)

# Warnings for our own code only; third-party headers are included as system headers.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra)

# The *.cpp (and *.c) files of each of the folders, for a library of several layers'
# folders (a folder holds one job; a library may take several that always link together).
function(glob_project_sources out)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# add_project_library(<name> [SHARED] DIR <dir> | DIRS <dirs...> [LIBS <targets...>] [WX])
# Globs the folders' *.cpp (and *.c). Headers are included from the project root, as
# "platform/files.h", so the include directory is the source root.
function(add_project_library name)
  cmake_parse_arguments(ARG "SHARED;WX" "DIR" "DIRS;LIBS" ${ARGN})
  if(ARG_WX AND NOT BUILD_GUI)
    return()
  endif()
  glob_project_sources(sources ${ARG_DIR} ${ARG_DIRS})
  if(sources)
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE project_warnings)
    if(ARG_WX)
      target_link_libraries(${name} PUBLIC wx_lib)
      wx_target_settings(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    if(ARG_WX)
      target_link_libraries(${name} INTERFACE wx_lib)
    endif()
  endif()
endfunction()

# add_project_tests(<name> DIR <dir> | DIRS <dirs...> [LIBS <targets...>]
#                   [LABELS <labels...>] [WX])
# One test program for the *_test.cpp files of the folders (the folders of one library's
# layers). Label "core" marks tests that need no display (they also run under the
# sanitizers); "gui" tests need an X server. TEST_SOURCE_DIR is each test file's own
# folder, where its reference files lie; PROJECT_SOURCE_DIR is the checkout's root, from
# which a header shared by tests of several folders names the one folder it means.
function(add_project_tests name)
  cmake_parse_arguments(ARG "WX" "DIR" "DIRS;LIBS;LABELS" ${ARGN})
  if(ARG_WX AND NOT BUILD_GUI)
    return()
  endif()
  set(sources)
  foreach(dir ${ARG_DIR} ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/test_*.cpp)
    foreach(source ${found})
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS
                   TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock project_warnings)
  # GCC 12 reports false -Warray-bounds and -Wstringop-overflow/-overread inside libstdc++ when an
  # optimised test joins std::string temporaries (GCC bugs 105329, 105651); the tests
  # build strings that way all over, and our libraries keep both warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  if(NOT ARG_WX)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                              PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
  speed_up_test_build(${name} ${ARG_WX})
endfunction()

# Build time. A test file spends a quarter of its compile time reading GoogleTest and the
# standard headers, and a wx file a third reading wx's; precompiled once per program or
# library, they are read in a moment. Off with -DPRECOMPILE_HEADERS=OFF, for instance to
# check that every file includes what it uses.
option(PRECOMPILE_HEADERS "Precompile GoogleTest, standard and wx headers" ON)
set(PROJECT_TEST_PCH <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <optional> <random> <set> <sstream> <string>
    <vector>)

# wx code: its headers precompiled, and UBSan's vptr check off in the sanitizer build,
# because wx's own wxDynamicCast static_casts to the asked-for class before it checks
# the class, which that check reports as a bad downcast whenever the answer is "no".
function(wx_target_settings name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Sanitize>:-fno-sanitize=vptr>)
  if(PRECOMPILE_HEADERS)
    target_precompile_headers(${name} PRIVATE <wx/wx.h>)
  endif()
endfunction()

# In the sanitizer build the test files themselves compile without optimisation (half
# the time, and they only drive the code under test, which keeps -O1); they are still
# instrumented.
function(speed_up_test_build name wx)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Sanitize>:-O0>)
  if(PRECOMPILE_HEADERS)
    target_precompile_headers(${name} PRIVATE ${PROJECT_TEST_PCH})
  endif()
  if(wx)
    wx_target_settings(${name})
  endif()
endfunction()
