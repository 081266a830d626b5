# In the sanitizer build (clang) every GoogleTest program compiles against one precompiled header
# of GoogleTest and the standard headers most test files use; parsing those took about half of
# each test file's compile time there. The header is built once, by `unit_test_pch`, and reused by
# every test program, so the donor must be compiled with the same flags and definitions as the
# test programs (clang accepts definitions a test program adds on top). gcc refuses the header for
# programs that add definitions (SDL's _REENTRANT), warning each time, and in the Release build it
# saved only a twentieth of the time; the ThreadSanitizer build has a single small test program.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to compile without it.
if(NOT TSAN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_library(unit_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(unit_test_pch PRIVATE GTest::gtest)
  target_compile_definitions(unit_test_pch PRIVATE PROJECT_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  target_precompile_headers(unit_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
    <memory> <optional> <sstream> <string> <thread> <vector>)
  # Without the timestamps of the headers in it, a precompiled header served by ccache is still
  # accepted (the dependency file already rebuilds it when a header changes).
  target_compile_options(unit_test_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

# add_unit_test(name SOURCES... LIBS...): a GoogleTest program registered with CTest.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  # Tests find their fixtures from the source tree's root; __FILE__ may be relative to the build
  # folder (compiler caches rewrite paths), while ctest runs each program in its own folder.
  target_compile_definitions(${name} PRIVATE PROJECT_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  if(TARGET unit_test_pch)
    target_precompile_headers(${name} REUSE_FROM unit_test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# add_fuzz_target(name SOURCES... LIBS... CORPUS dir SECONDS n): a libFuzzer program, built only
# with -DFUZZ=ON (clang), and a CTest case that runs it for a bounded time over its seed corpus.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS ${FUZZ_SECONDS})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   $<TARGET_FILE:${name}> -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048
                   -print_final_stats=1 ${work} ${F_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz
                       FIXTURES_REQUIRED ${name}_dir)
  add_test(NAME ${name}_mkdir COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(${name}_mkdir PROPERTIES FIXTURES_SETUP ${name}_dir)
endfunction()

# add_component_tests(prefix dir LIBS...): every tests/*_test.cpp below `dir` goes into one
# GoogleTest program, every tests/fuzz_*.cpp becomes a fuzz target (its seed corpus is the folder
# tests/corpus/<name without fuzz_ and .cpp>, when present), and every tests/*.cmake is included
# for tests of other kinds (end-to-end scripts).
function(add_component_tests prefix dir)
  cmake_parse_arguments(C "" "" "LIBS" ${ARGN})
  file(GLOB unit CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  if(unit)
    add_unit_test(${prefix}_tests SOURCES ${unit} LIBS ${C_LIBS})
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/tests/fuzz_*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(stem ${f} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" corpus ${stem})
    set(corpus_dir "")
    if(EXISTS ${dir}/tests/corpus/${corpus})
      set(corpus_dir ${dir}/tests/corpus/${corpus})
    endif()
    add_fuzz_target(${prefix}_${stem} SOURCES ${f} LIBS ${C_LIBS} CORPUS ${corpus_dir})
  endforeach()
  file(GLOB extra CONFIGURE_DEPENDS ${dir}/tests/*.cmake)
  foreach(e ${extra})
    include(${e})
  endforeach()
endfunction()
