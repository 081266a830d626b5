// Fuzz target: the bytes a server sends back, parsed as the client reads them (status line,
// header, plain, sized or chunked body), in blocks whose size the first byte picks. No input may
// crash, hang or leak; the body never exceeds the limit, and the blocks never change the result.
// The same bytes are also tried as a URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/HttpMessage.h"

using namespace trakona::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t block = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr std::size_t maxBody = 1 << 16, maxHeader = 4096;
    const ResponseParser parsed = parseResponse(bytes, maxBody, maxHeader, block);
    const ResponseParser whole = parseResponse(bytes, maxBody, maxHeader, bytes.size() + 1);
    if (parsed.body().size() > maxBody || parsed.ok() != whole.ok() || parsed.fault() != whole.fault() ||
        parsed.status() != whole.status() || (parsed.ok() && parsed.body() != whole.body()))
        std::abort();
    if (const auto url = parseUrl(bytes)) {
        if (url->host.empty() || url->path.empty() || url->path[0] != '/' || url->port == 0) std::abort();
        (void)getRequest(bytes, *url);
    }
    return 0;
}
