/*
 * Builds the species table once from two constant tables: rows of constants in SpeciesIndex order,
 * and decay channels written as text. buildTable copies each row and derives mass, charge in
 * coulombs and charge over mass. It then parses every channel text into product indices attached
 * to the parent species and rescales each species' ratios to sum to 1. The name and MARS-code
 * lookups search the constant rows directly and never need the built table.
 */
#include "physics/ParticleTypes.h"

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "physics/Constants.h"

#include <cstdlib>

namespace trakona {
namespace {

struct Row {
    const char* name;
    double restEnergy;
    int charge;
    double lifetime;
    int marsCode;
};

constexpr int kNone = Species::kNoMarsCode;
constexpr Row kRows[kSpeciesCount] = {
    {"pi+", 2.2361608923663242e-11, +1, 2.6033e-8, 3},
    {"mu+", 1.6928333227855763e-11, +1, 2.19703e-6, 7},
    {"pi-", 2.2361608923663242e-11, -1, 2.6033e-8, 4},
    {"mu-", 1.6928333227855763e-11, -1, 2.19703e-6, 8},
    {"p", 1.5032773598167815e-10, +1, 0, 1},
    {"pbar", 1.5032773598167815e-10, -1, 0, 12},
    {"K+", 7.909576692307741e-11, +1, 1.2385e-8, 5},
    {"K-", 7.909576692307741e-11, -1, 1.2385e-8, 6},
    {"e+", 8.187104385270682e-14, +1, 0, 11},
    {"e-", 8.187104385270682e-14, -1, 0, 10},
    {"nu_e", 0, 0, 0, 20},
    {"nu_ebar", 0, 0, 0, 21},
    {"nu_mu", 0, 0, 0, 18},
    {"nu_mubar", 0, 0, 0, 19},
    {"pi0", 2.162563314407892e-11, 0, 8.4e-17, 13},
    {"n", 1.5053495043025564e-10, 0, 0, 2},
    {"H-", 1.504914699245593e-10, -1, 0, kNone},
    {"B5+", 1.6548880675998002e-9, +5, 0, kNone},
    {"O8+", 2.4071099165088003e-9, +8, 0, kNone},
    {"Na11+", 3.4602205049814e-9, +11, 0, kNone},
};

struct ChannelText {
    std::string_view text;
    double ratio;
};

constexpr ChannelText kChannels[] = {
    {"pi+ --> mu+ nu_mu", 0.999877},
    {"pi+ --> e+ nu_e", 0.000123},
    {"pi- --> mu- nu_mubar", 0.999877},
    {"pi- --> e- nu_ebar", 0.000123},
    {"mu+ --> e+ nu_e nu_mubar", 1},
    {"mu- --> e- nu_ebar nu_mu", 1},
    {"K+ --> mu+ nu_mu", 0.6339},
    {"K+ --> pi0 e+ nu_e", 0.0493},
    {"K+ --> pi0 mu+ nu_mu", 0.033},
    {"K+ --> pi+ pi0", 0.2103},
    {"K+ --> pi+ pi0 pi0", 0.01757},
    {"K+ --> pi+ pi+ pi-", 0.0559},
    {"K- --> mu- nu_mubar", 0.6339},
    {"K- --> pi0 e- nu_ebar", 0.0493},
    {"K- --> pi0 mu- nu_mubar", 0.033},
    {"K- --> pi- pi0", 0.2103},
    {"K- --> pi- pi0 pi0", 0.01757},
    {"K- --> pi- pi- pi+", 0.0559},
    {"pi0 --> ", 0.98798}, // the photons are not tracked
    {"pi0 --> e+ e-", 0.01198},
};

// Index of a table name spelled exactly; the channel texts above use only table names.
int tableIndex(std::string_view name) {
    for (int i = 0; i < kSpeciesCount; ++i)
        if (name == kRows[i].name) return i;
    // tableIndex is only fed names from kChannels, so an unknown name means a misspelt channel
    // text, met while the table is first built.
    std::abort();
}

void addChannel(std::vector<Species>& table, const ChannelText& c) {
    constexpr std::string_view arrow = " --> ";
    // Every channel text contains the arrow, so split is found; the parent species is the text
    // before it.
    std::size_t split = c.text.find(arrow);
    DecayChannel channel;
    channel.ratio = c.ratio;
    std::string_view rest = c.text.substr(split + arrow.size());
    // Products are the space-separated words after the arrow, with empty words skipped, so "pi0
    // --> " makes a channel with no products. For example, "K+ --> pi+ pi0 pi0" gives the products
    // {PiPlus, PiZero, PiZero}, appended to K+'s channels.
    while (!rest.empty()) {
        std::size_t space = rest.find(' ');
        std::string_view product = rest.substr(0, space);
        if (!product.empty()) channel.products.push_back(tableIndex(product));
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    table[static_cast<std::size_t>(tableIndex(c.text.substr(0, split)))].channels.push_back(channel);
}

std::vector<Species> buildTable() {
    std::vector<Species> table(kSpeciesCount);
    for (int i = 0; i < kSpeciesCount; ++i) {
        const Row& r = kRows[i];
        Species& s = table[static_cast<std::size_t>(i)];
        s.name = r.name;
        s.restEnergy = r.restEnergy;
        s.charge = r.charge;
        s.lifetime = r.lifetime;
        s.marsCode = r.marsCode;
        s.mass = r.restEnergy / kSpeedOfLight2;
        s.chargeC = r.charge * kElementaryCharge;
        // Neutral species get 0 instead of a division, which for the massless neutrinos would be
        // 0/0.
        s.chargeOverMass = r.charge == 0 ? 0 : s.chargeC / s.mass;
    }
    for (const ChannelText& c : kChannels)
        addChannel(table, c);
    // For example, K+'s six ratios sum to 0.99997, so each is divided by that. A species without
    // channels has sum 0 but nothing to divide.
    for (Species& s : table) {
        double sum = 0;
        for (const DecayChannel& c : s.channels)
            sum += c.ratio;
        for (DecayChannel& c : s.channels)
            c.ratio /= sum;
    }
    return table;
}

} // namespace

const std::vector<Species>& speciesTable() {
    // A function-local static is initialised once; concurrent first callers wait for the one that
    // builds it.
    static const std::vector<Species> table = buildTable();
    return table;
}

int speciesByName(std::string_view text, NameMatch mode) {
    if (text.empty()) return -1;
    auto matches = [&](std::string_view name) {
        return mode == NameMatch::Exact ? equalsIgnoringCase(text, name) : containsIgnoringCase(text, name);
    };
    static constexpr std::pair<std::string_view, int> kAliases[] = {
        {"Pion", PiPlus},     {"Muon", MuPlus},       {"Proton", Proton},
        {"Neutron", Neutron}, {"Electron", Electron}, {"Positron", Positron},
    };
    // Aliases are tried first, so "Pion" gives PiPlus and "Muon" MuPlus.
    for (const auto& [alias, index] : kAliases)
        if (matches(alias)) return index;
    // Going from the last row tries a longer name before a shorter one it starts with. In Contains
    // mode the text "pbar" is tested against "pbar" (5) before "p" (4), and "nu_ebar" against
    // "nu_ebar" before "nu_e".
    for (int i = kSpeciesCount - 1; i >= 0; --i)
        if (matches(kRows[i].name)) return i;
    show("[WARNING] Unrecognised particle species '" + std::string(text) + "'");
    return -1;
}

int speciesByMarsCode(int code) {
    // Only the rows up to Neutron carry MARS codes, so the ions after it are never searched.
    for (int i = Neutron; i >= 0; --i)
        if (kRows[i].marsCode == code) return i;
    show("[WARNING] Unrecognised MARS PID " + std::to_string(code));
    return -1;
}

} // namespace trakona
