// Fuzz target: the texts the project's servers send that the transfer reads itself: the server
// list, the signal page and the lattice list. No input may crash or hang; a usable server never
// carries a blank or control character (they would reach the FTP script), a signal's texts are
// bounded and free of control characters, and a lattice name taken as plain names one file
// inside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/LatticeUpdate.h"
#include "net/ServerList.h"
#include "net/ServerSignal.h"
#include "net/Transfer.h"

using namespace trakona::net;

namespace {
bool clean(std::string_view s, bool lineEnds) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 32 && !(lineEnds && c == '\n')) || c == 127) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const UploadServer& s : usableServers(text)) {
        if (s.host.empty() || !clean(s.host, false) || !clean(s.user, false) || !clean(s.password, false) ||
            s.host.find(' ') != std::string::npos || s.user.find(' ') != std::string::npos ||
            s.password.find(' ') != std::string::npos)
            std::abort();
        (void)serverUrl(s.host, kUploadPath);
        if (!clean(ftpOpenArguments(s.host), false)) std::abort();
    }
    const ServerSignal signal = parseSignal(signalOfPage(text).value_or(std::string(text)));
    if (!clean(signal.version, false) || !clean(signal.news, true) || signal.version.size() > 40 ||
        signal.news.size() > 2000)
        std::abort();
    for (const std::string& name : latticeListNames(text))
        if (isPlainFileName(name) &&
            (name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos))
            std::abort();
    if (urlEncoded(text).find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%") != std::string::npos)
        std::abort();
    return 0;
}
