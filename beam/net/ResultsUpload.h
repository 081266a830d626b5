// Sending the collected results ("results.txt") to one of the project's upload servers, by HTTP
// PUT or through the FTP client, with retries, the send log and the server's new-version notice.
//
// The results file is re-read record by record into an upload file named by uploadName in the
// folder "upload". An HTTP upload carries at most about 400000 bytes; the rest of the results
// file waits for the next send. The results file stays untouched until the server has the
// upload; only then is it replaced (through "overflow.txt") by that rest and by whatever was
// appended to it meanwhile, or deleted, so a failed or interrupted transfer loses nothing.
#pragma once

#include <cstdint>
#include <string>

#include "net/ServerList.h"
#include "net/ServerSignal.h"
#include "net/Transfer.h"

namespace trakona::net {

inline constexpr const char* kServersFile = "servers.csv";
inline constexpr const char* kOverflowFile = "overflow.txt";
inline constexpr const char* kSendLogFile = "sendlog.log";
inline constexpr const char* kUploadFolder = "upload";
inline constexpr const char* kFtpRemoteFolder = "results";
inline constexpr std::uint64_t kHttpUploadBytes = 400000;
inline constexpr int kSendAttempts = 10;
inline constexpr int kMaxExtraAttempts = 10; // granted by servers that ask to try again

// A results file is worth sending once it holds this many bytes or this many results; smaller
// ones are sent neither automatically nor by hand.
inline constexpr std::uint64_t kSendMinBytes = 100000;
inline constexpr int kSendMinResults = 50;
bool worthSending(std::uint64_t bytes, int results);
// Shows why a results file is refused for a manual send; false when it is worth sending.
bool refuseManualSend(std::uint64_t bytes, int results);

enum class SendAttempt { Failed, Sent, NothingToSend, TryAgain };

// What the sends learnt from the servers.
struct TransferState {
    ServerSignal newest; // the newest version announced, "Unknown" until one is
};

// One attempt to send the results file to a server.
SendAttempt sendResultsOnce(const std::string& file, const std::string& userName, const UploadServer& server,
                            const TransferConfig& config, const Transport& transport, TransferState& state);

// The whole send: the server list (fetched when older than a day), a server chosen at random,
// up to ten attempts. True when results were sent.
bool sendResults(const std::string& file, const std::string& userName, const TransferConfig& config,
                 const Transport& transport, TransferState& state);

// Sends a small numbered test file ("results_test_%d.txt") to every server of the list in turn;
// the number of servers that took it.
int testSends(const TransferConfig& config, const Transport& transport);

} // namespace trakona::net
