/*
 * Builds FTP client command scripts as plain text, one for uploading a file and one for testing a
 * server, both starting with the same log-in. runFtpScript writes a script to a fixed file that
 * only the owner may read, runs the configured command with a time limit from ftpTimeLimit, and
 * removes the script whatever the outcome.
 */
#include "net/FtpUpload.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/MessageChannel.h"

namespace trakona::net {

namespace {
// "open" and the log-in. Debian's client, started with -n, logs in with "user NAME PASSWORD".
std::string logIn(const UploadServer& server, bool passive) {
    std::string s = "open " + ftpOpenArguments(server.host) + "\n";
    s += "user " + server.user + " " + server.password + "\n";
    // "quote pasv" sends the PASV command to the server as it stands.
    if (passive) s += "quote pasv\n";
    return s;
}

bool writePrivateFile(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write error or a zero-byte write stops the loop, leaving done short, so the file is
        // removed.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The result of close is checked as well, since write errors can appear only when the file is
    // closed.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) ::unlink(path.c_str());
    return ok;
}
} // namespace

std::string ftpUploadScript(const FtpUploadJob& job) {
    std::string s = logIn(job.server, job.passive);
    s += "lcd " + job.localFolder + "\nmkdir " + job.remoteFolder + "\ncd " + job.remoteFolder + "\n";
    s += "binary\nput " + job.file + "\nget " + job.file + " " + job.checkName + "\n";
    s += "cd ..\nget " + std::string(kSignalFile) + "\nquit\n";
    return s;
}

std::string ftpTestScript(const UploadServer& server, bool passive, const std::string& testFile) {
    return logIn(server, passive) + "mkdir testfiles\ncd testfiles\nlcd testfiles\nput " + testFile +
           "\nlcd ..\nget " + testFile + "\ndel " + testFile + "\nquit\n";
}

double ftpTimeLimit(std::uint64_t bytes) {
    // 30 s plus 1 s per 10,000 bytes, capped at 600; 1,000,000 bytes gives 130 s, and files above
    // 5,700,000 bytes get the cap.
    return std::min(600.0, 30.0 + static_cast<double>(bytes) / 10000.0);
}

bool runFtpScript(const std::string& script, double timeLimitSeconds, const TransferConfig& config,
                  const Transport& transport) {
    if (!writePrivateFile(kFtpScriptFile, script)) {
        show("Could not write FTP script file - check permissions");
        return false;
    }
    const platform::ProcessResult r = transport.run(config.ftpCommand, timeLimitSeconds);
    // The script is removed whether the client started, finished or timed out.
    std::remove(kFtpScriptFile);
    if (!r.started) {
        show("FTP command could not be run: " + config.ftpCommand);
        return false;
    }
    show(r.timedOut ? "FTP process timed out" : "FTP process finished");
    // Only the time-out decides the result here; what the client did inside its run is not
    // examined.
    return !r.timedOut;
}

} // namespace trakona::net
