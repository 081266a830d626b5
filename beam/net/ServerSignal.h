// The server's signal: a text whose first line names the newest program version and whose other
// lines are news. HTTP uploads find it in the response page between "<pre id='signal'>" and
// "</pre>", FTP uploads in the file "signal.dat".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trakona::net {

struct ServerSignal {
    std::string version = "Unknown";
    std::string news;
};

// The text between the signal markers of a page; none when the page has no signal.
std::optional<std::string> signalOfPage(std::string_view page);

// Version and news of a signal text. Both come from outside and are shown to the user, so
// control characters (terminal escapes among them) are dropped, line ends kept in the news, and
// the texts are bounded. An empty version reads as "Unknown".
ServerSignal parseSignal(std::string_view text);

// Whether the signal announces a version other than this one ("Unknown" announces nothing).
bool announcesNewVersion(const ServerSignal& signal, std::string_view ourVersion);

// "New version %s is available from the website!  (You are using version %s)\n%s"
std::string newVersionNotice(const ServerSignal& signal, std::string_view ourVersion);

} // namespace trakona::net
