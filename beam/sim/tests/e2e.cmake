# End-to-end tests of the trakona program: each script runs the real binary in fresh temporary
# folders, as a user would.
# Start-up, switches, settings, user name and run loop.
add_test(NAME trakona_program_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/program_e2e.sh $<TARGET_FILE:trakona>)
# Lattice interpretation (-l, -L, -l42, -parse) with the example lattices.
add_test(NAME trakona_lattice_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lattice_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices)
set_tests_properties(trakona_program_e2e trakona_lattice_e2e PROPERTIES TIMEOUT 120)
# Tracking runs (-c -once) of example lattices and small lattices written by the script.
add_test(NAME trakona_tracking_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tracking_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices)
set_tests_properties(trakona_tracking_e2e PROPERTIES TIMEOUT 300)
# Auto-save: a run closed by SIGTERM is saved and resumed by the next start.
add_test(NAME trakona_autosave_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/autosave_e2e.sh $<TARGET_FILE:trakona>)
set_tests_properties(trakona_autosave_e2e PROPERTIES TIMEOUT 120)
# Apertures, absorbers and output files, and a run stopped by SIGTERM and continued (-b -once).
add_test(NAME trakona_aperture_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/aperture_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices)
set_tests_properties(trakona_aperture_e2e PROPERTIES TIMEOUT 120)
# The optimiser: quarantine, breeding, -r, -q, -l, signed and unsigned results (checked by
# trakona-verify), conversions and reproducible designs.
add_test(NAME trakona_optimiser_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/optimiser_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices $<TARGET_FILE:trakona-verify>)
set_tests_properties(trakona_optimiser_e2e PROPERTIES TIMEOUT 300)
# Tracking on 1, 2 and 4 threads gives the same score and output lines; -singlethread.
add_test(NAME trakona_threads_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/threads_e2e.sh $<TARGET_FILE:trakona>)
set_tests_properties(trakona_threads_e2e PROPERTIES TIMEOUT 120)
