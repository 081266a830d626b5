# End-to-end tests of model317: the real binary in a fresh temporary folder, standard input
# scripted (scripts in tests/e2e/).
if(TARGET model317)
  foreach(scenario first_start no_run_file controller_commands restart_after_kill rotation bad_input
                   kill_file unwritable_folder)
    add_test(NAME m317_e2e_${scenario}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/${scenario}.sh $<TARGET_FILE:model317>)
    set_tests_properties(m317_e2e_${scenario} PROPERTIES TIMEOUT 120 LABELS e2e SKIP_RETURN_CODE 77)
  endforeach()
endif()
