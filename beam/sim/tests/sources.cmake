# Beams from particle sources: the example front end and particle-file lattices run end to end on
# data files written by trakona-data, two designs of the front end scoring differently, and rod
# files with damaged lines or missing.
add_test(NAME trakona_sources_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sources_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices $<TARGET_FILE:trakona-data>)
set_tests_properties(trakona_sources_e2e PROPERTIES TIMEOUT 600)
