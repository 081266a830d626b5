// Fuzz target: scatter-data tables. The first byte splits the input into the text of file 0 and
// the binary interaction records of the next files; whatever loads must then carry a particle
// through the material without a crash, a hang or an out-of-range read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/MessageChannel.h"
#include "physics/Constants.h"
#include "physics/Integrate.h"
#include "common/tests/QuietMessages.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    if (size < 1) return 0;
    const std::size_t split = std::min<std::size_t>(size - 1, data[0] * 4u);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), split);
    const std::span<const std::uint8_t> binary(data + 1 + split, size - 1 - split);
    ScatterData d;
    d.bins = parseScatterBins(text, "fuzz0");
    if (d.bins.empty()) return 0;
    // the records go to the bins in turn, a third of them each, as separate files would
    const auto records = parseInteractionRecords(binary, "fuzz1");
    for (std::size_t i = 0; i < records.size(); ++i) d.bins[(i % 3 + 1) % d.bins.size()].records.push_back(records[i]);
    for (auto& b : d.bins) finishBin(b);
    for (const double at : {0.0, 0.5, 1.0}) {
        for (const bool scattering : {true, false}) {
            Particle p(1, 2);
            p.species = MuMinus;
            const double momentum = d.bins.front().p + at * (d.bins.back().p - d.bins.front().p);
            p.u = {0, 0, momentum * kMeVPerC / species(MuMinus).mass};
            for (int step = 0; step < 3 && p.active(); ++step)
                integrateMaterial(p, step * 1e-11, 1e-11, NoField{}, &d, scattering);
        }
    }
    return 0;
}
