# libFuzzer targets. libFuzzer comes with clang, not with the compiler that builds the
# project, so each target is compiled by clang directly from the few sources it needs.
# Its test runs for a short while (label "fuzz") and fails on any finding.
#
# add_libfuzzer_test(<name> SOURCES <files...> [DEPENDS <files...>] [DICT <file>]
#                    [SEEDS <dir>] [SUMMARY <text for the build log>])
# builds <name>er from SOURCES and adds the test <name>; new inputs go to a corpus in the
# build tree, the seeds stay as they are.

# Built in every build type, the sanitizer build included: CI has one build, and it runs
# the fuzzers with the rest. Line tables (-g1) are all a finding's stack trace needs.
set(FUZZ_SECONDS 10 CACHE STRING "How long each fuzz test runs, in seconds")
find_program(FUZZ_CLANGXX NAMES clang++ clang++-14 clang++-15)
set(FUZZ_FLAGS -std=c++20 -g1 -O1 -fsanitize=fuzzer,address,undefined
    -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR})
set(FUZZING_AVAILABLE OFF)
if(FUZZ_CLANGXX)
  # Only use clang when it can link a fuzzer here (its runtime is a separate package).
  set(probe_dir ${PROJECT_BINARY_DIR}/fuzz_probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${FUZZ_CLANGXX} ${FUZZ_FLAGS} ${probe_dir}/probe.cpp -o ${probe_dir}/probe
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(FUZZING_AVAILABLE ON)
  else()
    message(STATUS "${FUZZ_CLANGXX} cannot link libFuzzer: the fuzz targets are not built")
  endif()
else()
  message(STATUS "clang++ not found: the fuzz targets are not built")
endif()

function(add_libfuzzer_test name)
  if(NOT FUZZING_AVAILABLE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DICT;SEEDS;SUMMARY" "SOURCES;DEPENDS" ${ARGN})
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name}er)
  if(NOT ARG_SUMMARY)
    set(ARG_SUMMARY "Building the fuzz target ${name} with clang")
  endif()
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${FUZZ_CLANGXX} ${FUZZ_FLAGS} ${ARG_SOURCES} -o ${exe}
    DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
    COMMENT "${ARG_SUMMARY}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(args -max_total_time=${FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
           -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/)
  if(ARG_DICT)
    list(APPEND args -dict=${ARG_DICT})
  endif()
  list(APPEND args ${corpus})
  if(ARG_SEEDS)
    list(APPEND args ${ARG_SEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${exe} ${args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
