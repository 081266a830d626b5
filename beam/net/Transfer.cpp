/*
 * Supplies the real transport and the small text helpers the transfers share: building project
 * URLs, encoding names, vetting file names that come from outside and cleaning text before it is
 * shown.
 */
#include "net/Transfer.h"

#include "common/ProgramPaths.h"
#include "platform/MessageBox.h"

namespace trakona::net {

Transport Transport::system() {
    Transport t;
    t.get = [](const std::string& url, const HttpOptions& options) { return httpGet(url, options); };
    t.put = [](const std::string& url, const std::vector<MultipartPart>& parts, const HttpOptions& options,
               const ShowText& show, std::string* response) {
        return httpPut(url, parts, options, show, response);
    };
    t.run = [](const std::string& command, double limit) { return platform::runCommandHidden(command, limit); };
    return t;
}

std::string webUrl(const TransferConfig& config, std::string_view path) {
    std::string base = config.webServer;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(path);
}

std::string urlEncoded(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // The high nibble comes first, in upper case: a space becomes "%20" and "{" becomes
            // "%7B".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool isPlainFileName(std::string_view name) {
    if (!isContainedName(name)) return false;
    for (const char ch : name)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32 || ch == 127) return false;
    return true;
}

std::string shownText(std::string_view text, bool keepLineEnds, std::size_t limit) {
    std::string out;
    for (const char ch : text) {
        // The size is checked before each byte, so the output never exceeds limit; tab and
        // carriage return are dropped like other control bytes.
        if (out.size() >= limit) break;
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 32 && c != 127) || (keepLineEnds && c == '\n')) out += ch;
    }
    return out;
}

void tellUser(const TransferConfig& config, const std::string& text, const std::string& title) {
    // Outside interactive mode the text is dropped.
    if (config.interactive) platform::messageBox(text, title);
}

} // namespace trakona::net
