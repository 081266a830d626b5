// Fuzz target: reading text results files (damaged lines, cut records, odd tails) and the fields
// of every record read; records that are read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/MessageChannel.h"
#include "lattice/ResultsText.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (setMessageSink([](const std::string&, bool) {}), true);
    (void)quiet;
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    ResultsList list;
    ResultReader reader(f);
    RecordTest test;
    test.latticeFilter = size % 2 ? "Demo" : "";
    while (auto r = reader.next(test)) {
        (void)r->work();
        (void)r->lattice();
        (void)r->code();
        (void)r->versionLetter();
        (void)ResultsFormat::derivedFrom(*r);
        list.push_back(std::move(*r));
    }
    std::fclose(f);
    std::string again = resultsText(list);
    if (again.empty()) return 0;
    std::FILE* g = fmemopen(again.data(), again.size(), "rb");
    ResultReader second(g);
    std::size_t n = 0;
    while (auto r = second.nextRaw()) {
        if (n >= list.size() || r->genome != list[n].genome || r->tail != list[n].tail) __builtin_trap();
        ++n;
    }
    std::fclose(g);
    if (n != list.size()) __builtin_trap();
    return 0;
}
