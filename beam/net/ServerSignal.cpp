/*
 * Extracts the server's signal from a response page, splits it into a bounded version and news,
 * and compares that version with the program's own to build the notice.
 */
#include "net/ServerSignal.h"

#include "common/Ascii.h"
#include "common/Format.h"
#include "net/Transfer.h"

namespace trakona::net {

namespace {
constexpr std::size_t kMaxVersion = 40;
constexpr std::size_t kMaxNews = 2000;
} // namespace

std::optional<std::string> signalOfPage(std::string_view page) {
    static constexpr std::string_view open = "<pre id='signal'>";
    const std::size_t begin = page.find(open);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t from = begin + open.size();
    // Takes the first closing tag after the first opening marker; an empty pair yields an empty
    // string, not none.
    const std::size_t end = page.find("</pre>", from);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(page.substr(from, end - from));
}

ServerSignal parseSignal(std::string_view text) {
    ServerSignal s;
    const std::size_t eol = text.find('\n');
    // The bound applies before trimming; carriage returns are dropped as control bytes.
    const std::string version = trimWhite(shownText(text.substr(0, eol), false, kMaxVersion));
    if (!version.empty()) s.version = version;
    if (eol != std::string_view::npos) s.news = trimWhite(shownText(text.substr(eol + 1), true, kMaxNews));
    return s;
}

bool announcesNewVersion(const ServerSignal& signal, std::string_view ourVersion) {
    // The comparison is exact, so any text that differs counts as a new version.
    return signal.version != "Unknown" && signal.version != ourVersion;
}

std::string newVersionNotice(const ServerSignal& signal, std::string_view ourVersion) {
    return textf("New version %s is available from the website!  (You are using version %s)\n%s",
                 signal.version.c_str(), std::string(ourVersion).c_str(), signal.news.c_str());
}

} // namespace trakona::net
