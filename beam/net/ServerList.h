// The project's upload servers, listed in "servers.csv": one server a line, fields separated by
// ",": the host (with an optional ":port"; "https://host" is used as it is), then the FTP user
// and password of that server. A line is usable when it has at least these three fields and
// none of them could smuggle anything into a URL or an FTP script (no blanks, no control
// characters, no empty host).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trakona::net {

struct UploadServer {
    std::string host; // "name", "name:port" or "https://name[:port]"
    std::string user;
    std::string password;
};

std::vector<UploadServer> usableServers(std::string_view csv);

// A uniformly random server of the list (the optimiser's generator); none when the list is empty,
// so that a file without a usable line ends the choice instead of drawing forever.
std::optional<UploadServer> chooseServer(const std::vector<UploadServer>& servers);

// "http://" + host + path, or host + path when the host carries its own "http(s)://".
std::string serverUrl(const std::string& host, std::string_view path);

// The host and port as the FTP client's "open" takes them: "name" or "name port".
std::string ftpOpenArguments(const std::string& host);

} // namespace trakona::net
