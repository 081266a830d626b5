# End-to-end scenarios with the real BOINC client (boinc_e2e.sh). They run the real programs at
# full speed, so only the plain build registers them; the sanitizer build has the unit tests.
# They wait on the wrapper's poll counts, so they run one at a time to keep their timing.
if(NOT (SANITIZE OR FUZZ))
  add_executable(wrapper_standin ${CMAKE_CURRENT_LIST_DIR}/standin.cpp)
  set(e2e_script ${CMAKE_CURRENT_LIST_DIR}/boinc_e2e.sh)
  foreach(scenario normal abort restart failure lost_client)
    add_test(NAME wrapper_boinc_${scenario}
             COMMAND bash ${e2e_script} ${scenario} $<TARGET_FILE:wrapper> $<TARGET_FILE:wrapper_standin>)
    set_tests_properties(wrapper_boinc_${scenario} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                         LABELS boinc RESOURCE_LOCK boinc_client)
  endforeach()
  # Two real model317 tasks graded by m317key (both built by the whole build, in their folders);
  # skipped (exit 77) while either program is missing.
  add_test(NAME wrapper_boinc_model317
           COMMAND bash ${e2e_script} model317 $<TARGET_FILE:wrapper> $<TARGET_FILE:wrapper_standin>
                   ${CMAKE_BINARY_DIR}/simulator/model317 ${CMAKE_BINARY_DIR}/tools/m317key)
  set_tests_properties(wrapper_boinc_model317 PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                       LABELS boinc RESOURCE_LOCK boinc_client)
endif()
