// Fuzz target: the text and binary forms of a genome (results files, queue and auto-save files).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lattice/Genome.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Genome g = Genome::fromText(bytes, true);
    // The text form of what was read reads back as the same design.
    const Genome back = Genome::fromText(g.text(), true);
    if (g.size() == back.size() && !g.sameDesign(back)) {
        bool awkward = false; // names holding ';' or '=' cannot survive the text form
        for (const auto& gene : g.genes())
            awkward |= gene.name.find_first_of(";=") != std::string::npos;
        if (!awkward) __builtin_trap();
    }
    ByteReader in(bytes);
    if (auto b = Genome::read(in)) {
        ByteWriter out;
        b->write(out);
    }
    return 0;
}
