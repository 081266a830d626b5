# End-to-end tests of result transfer against real local servers (nginx with an upload page,
# tinyproxy, vsftpd) started by the scripts on loopback ports.
# The peers themselves, driven by curl and the FTP client.
add_test(NAME trakona_peers_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/peers_e2e.sh $<TARGET_FILE:trakona>)
set_tests_properties(trakona_peers_e2e PROPERTIES TIMEOUT 120)
# trakona sending results (HTTP, HTTPS, proxy, FTP, failures, overflow) and fetching lattices and
# sample results.
add_test(NAME trakona_transfer_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/transfer_e2e.sh $<TARGET_FILE:trakona>
                 ${PROJECT_SOURCE_DIR}/examples/trakona/lattices $<TARGET_FILE:trakona-verify>)
set_tests_properties(trakona_transfer_e2e PROPERTIES TIMEOUT 300)
