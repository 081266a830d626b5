/*
 * Reads the upload server list and turns a server's host into what HTTP and the FTP client need.
 * Lines are split at newlines and fields at commas, each field is trimmed, and only lines whose
 * first three fields pass the checks become servers. The choice, URL and FTP helpers then work on
 * those entries.
 */
#include "net/ServerList.h"

#include "common/Ascii.h"
#include "lattice/Genome.h"

namespace trakona::net {

namespace {
bool cleanField(std::string_view f) {
    for (const char ch : f) {
        const auto c = static_cast<unsigned char>(ch);
        // Blanks, control bytes and DEL all fail; an empty user or password still passes.
        if (c <= ' ' || c == 127) return false;
    }
    return true;
}

bool startsWithScheme(std::string_view host) {
    return host.substr(0, 8) == "https://" || host.substr(0, 7) == "http://";
}
} // namespace

std::vector<UploadServer> usableServers(std::string_view csv) {
    std::vector<UploadServer> servers;
    std::size_t pos = 0;
    while (pos < csv.size()) {
        std::size_t end = csv.find('\n', pos);
        if (end == std::string_view::npos) end = csv.size();
        const std::string_view line = csv.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(trimWhite(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        // Fields after the third are ignored.
        if (fields.size() < 3 || fields[0].empty()) continue;
        if (!cleanField(fields[0]) || !cleanField(fields[1]) || !cleanField(fields[2])) continue;
        servers.push_back({fields[0], fields[1], fields[2]});
    }
    return servers;
}

std::optional<UploadServer> chooseServer(const std::vector<UploadServer>& servers) {
    if (servers.empty()) return std::nullopt;
    return servers[static_cast<std::size_t>(randomBelow(static_cast<int>(servers.size())))];
}

std::string serverUrl(const std::string& host, std::string_view path) {
    return (startsWithScheme(host) ? host : "http://" + host) + std::string(path);
}

std::string ftpOpenArguments(const std::string& host) {
    std::string h = host;
    if (startsWithScheme(h)) h = h.substr(h.find("//") + 2);
    h = h.substr(0, h.find('/'));
    const std::size_t colon = h.rfind(':');
    if (colon == std::string::npos || h.find(':') != colon) return h;
    return h.substr(0, colon) + " " + h.substr(colon + 1);
}

} // namespace trakona::net
