# The fuzz target links trakona_core, whose sources are not compiled for libFuzzer's coverage feedback;
# without it the fuzzer would mutate blindly. Instrument the Cish sources in the fuzzing build.
if(FUZZ)
  file(GLOB cish_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lattice/Cish*.cpp)
  set_source_files_properties(${cish_sources} PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
endif()
