# End-to-end test of the graphical display under a virtual X server: screenshots checked pixel by
# pixel against the machine's geometry, screensaver mode ending on input, viewing mode.
add_executable(trakona_display_probe ${CMAKE_CURRENT_LIST_DIR}/display_probe.cpp)
target_link_libraries(trakona_display_probe PRIVATE trakona_display)
add_test(NAME trakona_display_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/display_e2e.sh $<TARGET_FILE:trakona>
                 $<TARGET_FILE:trakona_display_probe>)
set_tests_properties(trakona_display_e2e PROPERTIES TIMEOUT 300)
