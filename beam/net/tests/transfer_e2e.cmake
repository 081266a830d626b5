# End-to-end tests of result transfer against real local servers (nginx with an upload page,
# tinyproxy, vsftpd) started by the scripts on loopback ports.
# The peers themselves, driven by curl and the FTP client.
add_test(NAME trakona_peers_e2e
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/peers_e2e.sh $<TARGET_FILE:trakona>)
set_tests_properties(trakona_peers_e2e PROPERTIES TIMEOUT 120)
