// Requests to close the program from outside: SIGINT, SIGTERM and SIGHUP are turned into a flag
// that the main loop polls, so that it can save the run before it ends.
#pragma once

namespace trakona::platform {

void catchCloseRequests();
bool closeRequested();
void clearCloseRequest();

} // namespace trakona::platform
