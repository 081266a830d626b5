/*
 * Sends the local results file to an upload server and trims it afterwards. sendResults refreshes
 * the server list and retries sendResultsOnce on servers from chooseServer. Each try re-reads the
 * records with reparse, writes them to a named file in the upload folder, and sends that text by
 * HTTP PUT through putUpload or by an FTP script through ftpUpload. Only after Sent is the results
 * file cut to the overflow plus what was appended meanwhile, the send logged, and any server
 * signal passed to takeSignal, which may record a newer version in TransferState.
 */
#include "net/ResultsUpload.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/Ascii.h"
#include "common/Format.h"
#include "common/MessageChannel.h"
#include "lattice/ResultsText.h"
#include "net/Download.h"
#include "net/FtpUpload.h"
#include "net/UploadName.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace trakona::net {

namespace {
const char* const kMessageTitle = "Trakona Message";

// The results file re-read: the records' text and, for an HTTP upload that reached the limit,
// the bytes after the last record taken.
struct Reparsed {
    std::string upload;
    std::string overflow;
    std::uint64_t bytes = 0; // the size of the results file as it was read
    int count = 0;
    bool overflowed = false;
};

// Each record becomes its genome and its tail, each followed by CRLF. With limited set, the record
// that carries the position past kHttpUploadBytes is still taken, and everything after it is
// copied raw into overflow. A file that cannot be opened gives a count of 0.
Reparsed reparse(const std::string& file, bool limited) {
    Reparsed r;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return r;
    show("Reparsing results...");
    ResultReader reader(f);
    while (auto record = reader.next(RecordTest{})) {
        r.upload += record->genome + "\r\n" + record->tail + "\r\n";
        if (++r.count % 100 == 0) update(textf("Reparsing results... %d", r.count));
        if (limited && reader.position() > kHttpUploadBytes) {
            // The copy starts at the reader's logical position rather than at the FILE position,
            // which the reader may have moved further by reading ahead.
            std::fseek(f, static_cast<long>(reader.position()), SEEK_SET);
            char buf[65536];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                r.overflow.append(buf, n);
            r.overflowed = !r.overflow.empty();
            break;
        }
    }
    // After an overflow copy this is the end of the file; bytes found beyond it later were
    // appended after this read.
    r.bytes = static_cast<std::uint64_t>(std::max(0L, std::ftell(f)));
    std::fclose(f);
    update(textf("Reparsing results... Done (%d)", r.count));
    return r;
}

std::string folderFile(const char* folder, const std::string& name) {
    return std::string(folder) + "/" + name;
}

// Shows the relevant parts of the HTTP client's progress texts as lines.
void showProgress(std::string_view text) {
    std::string t(text);
    // Progress texts from the client may end in line breaks; these are cut, and texts left empty
    // are not shown.
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    if (!t.empty()) show(t);
}

SendAttempt putUpload(const std::string& url, const std::string& name, const std::string& content,
                      const std::string& message, const TransferConfig& config, const Transport& transport,
                      std::optional<ServerSignal>& signal) {
    // The results go as a file part under the upload name, with the version always added; a
    // message part is added only when given, as test sends do.
    std::vector<MultipartPart> parts{{"results", name, content}, {"version", std::nullopt, config.version}};
    if (!message.empty()) parts.push_back({"message", std::nullopt, message});
    std::string response;
    const bool ok = transport.put(url, parts, config.http, showProgress, &response);
    // Checked before the status, so a page asking to try again counts as TryAgain even with a 2xx
    // status; the body is whatever arrived.
    if (containsIgnoringCase(response, "try again")) return SendAttempt::TryAgain;
    if (!ok) return SendAttempt::Failed;
    if (const auto text = signalOfPage(response)) signal = parseSignal(*text);
    return SendAttempt::Sent;
}

SendAttempt ftpUpload(const std::string& name, const std::string& content, const UploadServer& server,
                      const TransferConfig& config, const Transport& transport, std::optional<ServerSignal>& signal) {
    const std::string check = name + ".sent";
    const std::string checkPath = folderFile(kUploadFolder, check), signalPath = folderFile(kUploadFolder, kSignalFile);
    // Stale check and signal files are removed first, so ones left by an earlier run cannot pass
    // for this upload's.
    std::remove(checkPath.c_str());
    std::remove(signalPath.c_str());
    const FtpUploadJob job{server, config.ftpPassive, kUploadFolder, kFtpRemoteFolder, name, check};
    const bool ran = runFtpScript(ftpUploadScript(job), ftpTimeLimit(content.size()), config, transport);
    // The client's exit code says nothing about the transfer: the file fetched back does.
    const bool arrived = ran && platform::readWholeFile(checkPath) == content;
    // A missing check file reads as nullopt, which never equals the content, so only a
    // fetched-back copy counts.
    if (arrived)
        if (const auto text = platform::readWholeFile(signalPath)) signal = parseSignal(*text);
    std::remove(checkPath.c_str());
    std::remove(signalPath.c_str());
    return arrived ? SendAttempt::Sent : SendAttempt::Failed;
}

void takeSignal(const ServerSignal& signal, const TransferConfig& config, TransferState& state) {
    // A signal that announces nothing newer than config.version changes nothing.
    if (!announcesNewVersion(signal, config.version)) return;
    state.newest = signal;
    const std::string notice = newVersionNotice(signal, config.version);
    if (config.interactive)
        tellUser(config, notice, "Trakona Message: New version");
    else
        show(notice);
}
} // namespace

// Either enough bytes or enough results is sufficient.
bool worthSending(std::uint64_t bytes, int results) {
    return bytes >= kSendMinBytes || results >= kSendMinResults;
}

// True means the manual send is refused, after the reasons have been shown.
bool refuseManualSend(std::uint64_t bytes, int results) {
    if (worthSending(bytes, results)) return false;
    show(textf("The results file you are trying to send is less than %u bytes long and contains less than %u results.",
               static_cast<unsigned>(kSendMinBytes), static_cast<unsigned>(kSendMinResults)));
    show("Sending too many very short results files causes unnecessary load on the network.");
    return true;
}

SendAttempt sendResultsOnce(const std::string& file, const std::string& userName, const UploadServer& server,
                            const TransferConfig& config, const Transport& transport, TransferState& state) {
    if (!platform::fileExists(file)) {
        const std::string text = "Trakona reports that '" + file + "' does not exist.\nNo results to send!";
        show(text);
        tellUser(config, text, "Existential Crisis");
        return SendAttempt::NothingToSend;
    }
    const Reparsed r = reparse(file, config.httpUpload);
    // Also covers a results file that reparse could not open.
    if (r.count == 0) return SendAttempt::NothingToSend;

    std::error_code ec;
    std::filesystem::create_directories(kUploadFolder, ec);
    // The name combines the time, the tick count and the user name, with ".txt" added.
    const std::string name = uploadName(std::time(nullptr), platform::tickCount(), userName) + ".txt";
    const std::string uploadPath = folderFile(kUploadFolder, name);
    if (!replaceFile(uploadPath, r.upload)) {
        show("Could not write the upload file '" + uploadPath + "'");
        std::remove(uploadPath.c_str());
        return SendAttempt::Failed;
    }

    std::optional<ServerSignal> signal;
    const SendAttempt result =
        config.httpUpload
            ? putUpload(serverUrl(server.host, kUploadPath), name, r.upload, {}, config, transport, signal)
            : ftpUpload(name, r.upload, server, config, transport, signal);
    // The local copy is removed whatever the outcome; the results file itself is changed only
    // after Sent.
    std::remove(uploadPath.c_str());
    if (result != SendAttempt::Sent) return result;

    // The server has the upload: the results file keeps only what did not go with it, and what
    // another instance of the program appended meanwhile.
    std::string rest = r.overflow;
    // For example, if 10,000 bytes were read at reparse time and the file now holds 10,400, the
    // last 400 bytes are kept after the overflow.
    if (const auto now = platform::readWholeFile(file); now && now->size() > r.bytes) rest += now->substr(r.bytes);
    if (rest.empty())
        std::remove(file.c_str());
    else if (replaceFile(kOverflowFile, rest))
        std::filesystem::rename(kOverflowFile, file, ec);
    const std::time_t now = std::time(nullptr);
    // Opened for appending; if the log cannot be opened, the line is skipped.
    if (std::FILE* log = std::fopen(kSendLogFile, "a")) {
        std::fprintf(log, "%s-%s %d results sent to %s\n", utcDate(now).c_str(), utcTime(now).c_str(), r.count,
                     server.host.c_str());
        std::fclose(log);
    }
    show(r.overflowed ? "Some results sent." : "Results sent.");
    tellUser(config, "Results sent successfully!", kMessageTitle);
    if (signal) takeSignal(*signal, config, state);
    return SendAttempt::Sent;
}

bool sendResults(const std::string& file, const std::string& userName, const TransferConfig& config,
                 const Transport& transport, TransferState& state) {
    show("Attempting to send results...");
    // Refreshed when older than 24 hours; the copy on disk is read afterwards whatever the
    // download gave.
    download(kServersFile, 24, webUrl(config, kServersPath), config, transport);
    const auto csv = platform::readWholeFile(kServersFile);
    if (!csv) {
        show("Could not get servers.csv file, so cannot send");
        tellUser(config,
                 "The file 'servers.csv' could not be downloaded automatically. Please fetch it from " +
                     webUrl(config, kServersPath) +
                     " with a web browser, save it in the Trakona folder and try again.",
                 kMessageTitle);
        return false;
    }
    const auto servers = usableServers(*csv);
    if (servers.empty()) {
        show("servers.csv names no usable server, so cannot send");
        return false;
    }
    int attempts = kSendAttempts, extra = 0;
    bool sent = false, nothing = false;
    // Stops on success or when there is nothing to send; Failed and TryAgain go on to the next
    // attempt, which picks a server again through chooseServer.
    for (int attempt = 1; attempt <= attempts && !sent && !nothing; ++attempt) {
        if (attempt > 1) show(textf("Retrying: attempt %d of %d", attempt, attempts));
        const SendAttempt r = sendResultsOnce(file, userName, *chooseServer(servers), config, transport, state);
        sent = r == SendAttempt::Sent;
        nothing = r == SendAttempt::NothingToSend;
        // Each TryAgain adds two attempts while fewer than kMaxExtraAttempts extra ones have been
        // granted, so a busy server lengthens the run only by a bounded amount.
        if (r == SendAttempt::TryAgain && extra < kMaxExtraAttempts) {
            attempts += 2;
            extra += 2;
        }
    }
    if (nothing) {
        show("No '" + file + "' to send.");
    } else if (!sent) {
        show("Currently offline.  Will try again later.");
        tellUser(config, "Could not send results: a connection with a server could not be established.",
                 kMessageTitle);
    }
    return sent;
}

int testSends(const TransferConfig& config, const Transport& transport) {
    download(kServersFile, 24, webUrl(config, kServersPath), config, transport);
    // A missing servers file gives an empty list and a result of 0.
    const auto servers = usableServers(platform::readWholeFile(kServersFile).value_or(""));
    int working = 0;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const UploadServer& server = servers[i];
        const std::string test = "Test\n";
        bool ok = false;
        if (config.httpUpload) {
            std::optional<ServerSignal> signal;
            // Each server gets its own test file name, numbered from 1, and a message naming that
            // server.
            ok = putUpload(serverUrl(server.host, kUploadPath), textf("results_test_%d.txt", static_cast<int>(i) + 1),
                           test, " testing(4) via " + server.host, config, transport, signal) == SendAttempt::Sent;
        } else {
            // Success needs testFile in the working folder to hold exactly the test text once the
            // script has run.
            const std::string testFile = "testfile_90123456789.txt", local = "testfiles/" + testFile;
            std::error_code ec;
            std::filesystem::create_directories("testfiles", ec);
            if (!replaceFile(local, test)) {
                show("Test file could not be created - check permissions");
                // Returns the number of servers that worked before this point.
                return working;
            }
            ok = runFtpScript(ftpTestScript(server, config.ftpPassive, testFile), ftpTimeLimit(test.size()), config,
                              transport) &&
                 platform::readWholeFile(testFile) == test;
            std::remove(testFile.c_str());
            std::filesystem::remove_all("testfiles", ec);
        }
        show(server.host + (ok ? ": test send OK" : ": test send failed"));
        // Adding the bool counts 1 for each server that worked.
        working += ok;
    }
    return working;
}

} // namespace trakona::net
