# End-to-end tests of simulate keys, result records and m317key: each script runs the real
# model317 and m317key in a fresh temporary folder.
if(TARGET model317)
  file(GLOB m317_key_e2e CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/e2e_keys_*.sh)
  foreach(script ${m317_key_e2e})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME m317_${name} COMMAND bash ${script} $<TARGET_FILE:model317> $<TARGET_FILE:m317key>)
    set_tests_properties(m317_${name} PROPERTIES TIMEOUT 120 LABELS e2e)
  endforeach()
endif()
