# Benchmarks and fuzz targets: programs kept with the tests that are not tests of their
# own. Every one is declared here, in tests/CMakeLists.txt, by one function, so a source
# folder's CMakeLists.txt builds only its library.
#
# add_test_program(<name> BENCHMARK SOURCES <files...> [LIBS <targets...>]
#                  [QUICK_TEST [LABELS <labels...>]])
#   A Google Benchmark program (built when the library is installed). Not a test: speed
#   is shown by running it, never asserted. With QUICK_TEST the test run starts it once
#   with --quick (one iteration of each benchmark, see tests/support/bench_support.h):
#   the test passes when every benchmark ran and nothing was left in the temporary
#   folder. Its figures are printed, never checked. The benchmarks that print a speed
#   goal's figure beside its reference are run so, and any other whose fixtures take a
#   few seconds; each quick run takes seconds, so the test run stays short.
# add_test_program(<name> FUZZ SOURCES <files...> [DEPENDS <files...>] [DICT <file>]
#                  [SEEDS <dir>] [SUMMARY <text>] [FLAGS <clang arguments...>]
#                  [MAX_LEN <bytes>] [TIMEOUT <seconds>] [RSS_MB <megabytes>])
#   A libFuzzer target and its short test run, as add_libfuzzer_test builds them.
function(add_test_program name)
  cmake_parse_arguments(ARG "BENCHMARK;FUZZ;QUICK_TEST" "DICT;SEEDS;SUMMARY;MAX_LEN;TIMEOUT;RSS_MB"
                        "SOURCES;LIBS;DEPENDS;FLAGS;LABELS" ${ARGN})
  if(ARG_BENCHMARK)
    if(NOT TARGET benchmark::benchmark)
      return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark project_warnings)
    if(ARG_QUICK_TEST)
      if(NOT ARG_LABELS)
        set(ARG_LABELS core)
      endif()
      add_test(NAME ${name}_quick COMMAND ${name} --quick)
      set_tests_properties(${name}_quick PROPERTIES LABELS "${ARG_LABELS};benchmark")
      # A benchmark that could not run (its fixture or its reference missing) still ends
      # the program with 0; the library's line for it is what says so.
      set_tests_properties(${name}_quick PROPERTIES FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
      # A window of its own would meet the clicks and keys of a GUI test running beside it.
      if("gui" IN_LIST ARG_LABELS)
        set_tests_properties(${name}_quick PROPERTIES RUN_SERIAL TRUE)
      endif()
    endif()
  elseif(ARG_FUZZ)
    set(args SOURCES ${ARG_SOURCES})
    foreach(key DEPENDS FLAGS)
      if(ARG_${key})
        list(APPEND args ${key} ${ARG_${key}})
      endif()
    endforeach()
    foreach(key DICT SEEDS SUMMARY MAX_LEN TIMEOUT RSS_MB)
      if(ARG_${key})
        list(APPEND args ${key} "${ARG_${key}}")
      endif()
    endforeach()
    add_libfuzzer_test(${name} ${args})
  else()
    message(FATAL_ERROR "add_test_program(${name}): say BENCHMARK or FUZZ")
  endif()
endfunction()
