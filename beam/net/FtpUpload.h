// Uploads through the system's command-line FTP client: a script of client commands is written
// to "script.ftp" (readable by the user only, since it holds the server's password), the
// configured command runs the client on it with a time limit that grows with the file size, and
// the script is deleted right after. Nothing shown or logged ever contains the password.
#pragma once

#include <cstdint>
#include <string>

#include "net/ServerList.h"
#include "net/Transfer.h"

namespace trakona::net {

inline constexpr const char* kFtpScriptFile = "script.ftp";
inline constexpr const char* kSignalFile = "signal.dat";

// The upload of one file: log in, change to the local folder, make and enter the remote folder,
// put the file, fetch it back under checkName (the proof that the server holds it whole), then
// fetch the signal from the parent folder.
struct FtpUploadJob {
    UploadServer server;
    bool passive = false;
    std::string localFolder;
    std::string remoteFolder;
    std::string file;
    std::string checkName;
};
std::string ftpUploadScript(const FtpUploadJob& job);

// The test of a server: put the test file into the remote "testfiles", fetch it back into the
// program folder and delete it on the server.
std::string ftpTestScript(const UploadServer& server, bool passive, const std::string& testFile);

// Seconds the client may take for a file of that size.
double ftpTimeLimit(std::uint64_t bytes);

// Writes the script (mode 0600), runs the configured command and deletes the script; shows
// "FTP process finished" or "FTP process timed out". False when the script could not be written
// or the client could not run to its end.
bool runFtpScript(const std::string& script, double timeLimitSeconds, const TransferConfig& config,
                  const Transport& transport);

} // namespace trakona::net
