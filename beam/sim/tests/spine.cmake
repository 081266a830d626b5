# End-to-end tests of the trakona program: each runs the real binary in a fresh temporary folder.
if(TARGET trakona)
  add_test(NAME trakona_spine_e2e
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/spine_e2e.sh $<TARGET_FILE:trakona>)
  set_tests_properties(trakona_spine_e2e PROPERTIES TIMEOUT 120)
endif()
