# End-to-end tests of lattice interpretation in the trakona program (-l, -L, -l42, -parse): each
# runs the real binary in a fresh temporary folder with the example lattices.
if(TARGET trakona)
  add_test(NAME trakona_lattice_e2e
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lattice_e2e.sh $<TARGET_FILE:trakona>
                   ${PROJECT_SOURCE_DIR}/examples/trakona/lattices)
  set_tests_properties(trakona_lattice_e2e PROPERTIES TIMEOUT 120)
endif()
