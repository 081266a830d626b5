# The wrapper program on its own (no client: the library's standalone mode), in both builds.
add_test(NAME wrapper_standalone
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/standalone.sh $<TARGET_FILE:wrapper>)
set_tests_properties(wrapper_standalone PROPERTIES TIMEOUT 120)
