# libFuzzer targets. libFuzzer comes with clang, not with the compiler that builds the
# project, so each target is compiled by clang directly from the few sources it needs.
# Its test runs for a short while (label "fuzz") and fails on any finding.
#
# add_libfuzzer_test(<name> SOURCES <files...> [DEPENDS <files...>] [DICT <file>]
#                    [SEEDS <dir>] [SUMMARY <text for the build log>] [FLAGS <args...>]
#                    [MAX_LEN <bytes>] [TIMEOUT <seconds>] [RSS_MB <megabytes>])
# builds <name>er from SOURCES and adds the test <name>; new inputs go to a corpus in the
# build tree, the seeds stay as they are. FLAGS are further clang arguments (include
# folders, libraries to link). MAX_LEN raises libFuzzer's input size limit (4096 bytes
# unless the seeds are larger) for readers whose faults need inputs of hundreds of KB.
# TIMEOUT and RSS_MB are the limits one input may cost before it counts as a finding. The
# goal for a hostile file is 10 ms and 200 MiB in a Release build; the defaults leave room
# for the sanitizers' slower code and shadow memory, and no more, so an input built to cost
# is found here rather than by a user.

# Built in every build type, the sanitizer build included: CI has one build, and it runs
# the fuzzers with the rest. Line tables (-g1) are all a finding's stack trace needs.
set(FUZZ_SECONDS 10 CACHE STRING "How long each fuzz test runs, in seconds")
set(FUZZ_INPUT_TIMEOUT 2 CACHE STRING "Seconds one fuzz input may run before it is a finding")
set(FUZZ_RSS_MB 512 CACHE STRING "Resident megabytes a fuzz target may reach before it is a finding")
find_program(FUZZ_CLANGXX NAMES clang++ clang++-14 clang++-15)
set(FUZZ_LAUNCHER)
if(CCACHE_PROGRAM)
  set(FUZZ_LAUNCHER ${CCACHE_PROGRAM})
endif()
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

# Each source is compiled once into an object shared by every target that lists it with
# the same compile flags (most targets share the platform layer and the grid files), so a
# source is not compiled again for every target; ccache, when present, keeps the objects
# across builds. Header dependencies come from the compiler (a depfile).
#
# The objects' folder is made here: Ninja creates the folders of a rule's outputs, the
# Makefile generators do not. Each object also gets a target of its own that the fuzz
# targets wait for. Ninja keeps one rule per output whoever lists it, but the Makefile
# generators copy the rule into every target that lists the output, and targets built in
# parallel would then compile the same object at once; with the object's target built
# first, every copy finds the object up to date.
set(FUZZ_OBJECT_DIR ${PROJECT_BINARY_DIR}/fuzz_objects)
if(FUZZING_AVAILABLE)
  file(MAKE_DIRECTORY ${FUZZ_OBJECT_DIR})
endif()
function(fuzz_object source compile_flags out_obj out_target)
  string(MD5 key "${compile_flags}")
  string(SUBSTRING "${key}" 0 8 key)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  string(REGEX REPLACE "[/.]" "_" rel "${rel}")
  set(obj ${FUZZ_OBJECT_DIR}/${rel}_${key}.o)
  set(target fuzz_object_${rel}_${key})
  if(NOT TARGET ${target})
    file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${FUZZ_LAUNCHER} ${FUZZ_CLANGXX} ${FUZZ_FLAGS} ${compile_flags}
              -MD -MF ${obj}.d -c ${source} -o ${obj}
      DEPENDS ${source}
      DEPFILE ${obj}.d
      COMMENT "Compiling ${shown} for the fuzz targets with clang"
      VERBATIM)
    add_custom_target(${target} DEPENDS ${obj})
  endif()
  set(${out_obj} ${obj} PARENT_SCOPE)
  set(${out_target} ${target} PARENT_SCOPE)
endfunction()

function(add_libfuzzer_test name)
  if(NOT FUZZING_AVAILABLE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DICT;SEEDS;SUMMARY;MAX_LEN;TIMEOUT;RSS_MB" "SOURCES;DEPENDS;FLAGS"
                        ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${FUZZ_INPUT_TIMEOUT})
  endif()
  if(NOT ARG_RSS_MB)
    set(ARG_RSS_MB ${FUZZ_RSS_MB})
  endif()
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name}er)
  if(NOT ARG_SUMMARY)
    set(ARG_SUMMARY "Building the fuzz target ${name} with clang")
  endif()
  # FLAGS: include folders and definitions go to the compiles, the rest to the link.
  set(compile_flags)
  set(link_flags)
  set(next_is_compile OFF)
  foreach(flag ${ARG_FLAGS})
    if(next_is_compile)
      list(APPEND compile_flags ${flag})
      set(next_is_compile OFF)
    elseif(flag STREQUAL "-isystem" OR flag STREQUAL "-I")
      list(APPEND compile_flags ${flag})
      set(next_is_compile ON)
    elseif(flag MATCHES "^-[ID]")
      list(APPEND compile_flags ${flag})
    else()
      list(APPEND link_flags ${flag})
    endif()
  endforeach()
  set(objects)
  set(object_targets)
  list(REMOVE_DUPLICATES ARG_SOURCES)
  foreach(source ${ARG_SOURCES})
    fuzz_object(${source} "${compile_flags}" obj obj_target)
    list(APPEND objects ${obj})
    list(APPEND object_targets ${obj_target})
  endforeach()
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${FUZZ_CLANGXX} ${FUZZ_FLAGS} ${objects} ${link_flags} -o ${exe}
    DEPENDS ${objects} ${ARG_DEPENDS}
    COMMENT "${ARG_SUMMARY}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})
  add_dependencies(${name} ${object_targets})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  # One allocation may take at most half the resident limit: a reader that asks for the
  # memory a false size claims is found at the request, not after it has filled it.
  math(EXPR malloc_mb "${ARG_RSS_MB} / 2")
  set(args -max_total_time=${FUZZ_SECONDS} -timeout=${ARG_TIMEOUT} -rss_limit_mb=${ARG_RSS_MB}
           -malloc_limit_mb=${malloc_mb}
           -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/)
  if(ARG_DICT)
    list(APPEND args -dict=${ARG_DICT})
  endif()
  if(ARG_MAX_LEN)
    list(APPEND args -max_len=${ARG_MAX_LEN})
  endif()
  list(APPEND args ${corpus})
  if(ARG_SEEDS)
    list(APPEND args ${ARG_SEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${exe} ${args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # AddressSanitizer holds freed memory back (256 MB by default) to catch late uses; in a
  # fuzzer that runs thousands of inputs it would count against the resident limit as if
  # the reader had kept it. A small quarantine still catches a use right after a free.
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:quarantine_size_mb=32")
endfunction()
