# End-to-end test of m317key summary: model317 and m317key in a fresh temporary folder.
if(TARGET model317)
  add_test(NAME m317summary_e2e
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/summary_e2e.sh $<TARGET_FILE:model317> $<TARGET_FILE:m317key>
                   ${CMAKE_CURRENT_LIST_DIR}/summary_fixture)
  set_tests_properties(m317summary_e2e PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
