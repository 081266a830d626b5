// What every transfer of results, lattices and sample files works with: the settings that shape
// it (project web server, proxy, extra CA file, size bound, upload method, FTP command) and the
// transport that carries it. The transport is a set of functions so that tests can put a fake
// server in place of the network and of the FTP client.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpClient.h"
#include "platform/Process.h"

namespace trakona::net {

// Paths on the project web server.
inline constexpr const char* kServersPath = "/trakona/servers.csv";
inline constexpr const char* kLatticeListPath = "/trakona/lattices/list.php";
inline constexpr const char* kLatticesPath = "/trakona/lattices/";
inline constexpr const char* kUploadPath = "/trakona/uploadresults.php";

struct TransferConfig {
    std::string webServer = "http://trakona.invalid"; // scheme://host[:port], no path
    HttpOptions http;                                 // proxy, CA file, largest body
    bool httpUpload = true;                           // false: FTP
    std::string ftpCommand;                           // runs the FTP client on "script.ftp"
    bool ftpPassive = false;
    std::string version = "v4.44d";  // the program version sent with results
    bool interactive = false;        // message boxes for the user (never in background mode)
    double downloadSeconds = 60;     // time limit of one download
};

using ShowText = std::function<void(std::string_view)>;

struct Transport {
    std::function<std::optional<std::string>(const std::string& url, const HttpOptions&)> get;
    std::function<bool(const std::string& url, const std::vector<MultipartPart>& parts, const HttpOptions&,
                       const ShowText& show, std::string* response)>
        put;
    // Runs a command line through the shell, hidden, killed at the time limit.
    std::function<platform::ProcessResult(const std::string& command, double timeLimitSeconds)> run;

    // The network and the system's shell.
    static Transport system();
};

// The URL of a path on the project web server ("http://trakona.invalid" + path).
std::string webUrl(const TransferConfig& config, std::string_view path);

// A name for use in a URL path: every byte but letters, digits and "-._~" as %XX.
std::string urlEncoded(std::string_view name);

// Whether a name that came from outside can name a file inside its folder: what the lattice
// interpreter accepts (no absolute path, no "..") and, being a single file name, no folder
// separator and no control character either.
bool isPlainFileName(std::string_view name);

// Text from outside made safe to show: control characters (terminal escapes among them) dropped,
// line ends kept when asked, at most limit bytes.
std::string shownText(std::string_view text, bool keepLineEnds = false, std::size_t limit = 200);

// Shows a message box when the user can answer it; never in background mode.
void tellUser(const TransferConfig& config, const std::string& text, const std::string& title);

} // namespace trakona::net
