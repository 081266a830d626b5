// Materials: the scatter-data files and their reader, and energy loss, straggling, kicks and
// discrete interactions of particles integrated through a material.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Integrate.h"
#include "physics/Kinematics.h"

namespace trakona {
namespace {

// A fresh folder for the data files of one test, removed afterwards.
class DataFolder {
public:
    DataFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("trakona_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~DataFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

std::string recordBytes(float rate, float loss, float transverse, std::uint8_t process) {
    std::string out(kInteractionRecordBytes, '\0');
    for (int i = 0; i < 3; ++i) {
        const float v = i == 0 ? rate : i == 1 ? loss : transverse;
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(4 * i + k)] = static_cast<char>(bits >> (8 * k) & 0xFF);
    }
    out[12] = static_cast<char>(process);
    return out;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

TEST(ScatterDataFiles, TextBinsAndBinaryRecordsLoadOnceAndAreShared) {
    DataFolder dir;
    dir.write("lih0.dat", "100\t1.5\t0.2\t0.3\n200\t2.5\t0.4\t0.6\n300\t3.5\t0.8\t0.9\n");
    dir.write("lih1.dat", recordBytes(2, 0.5f, 1, 1) + recordBytes(3, 0.25f, 2, 3));
    dir.write("lih2.dat", recordBytes(4, 1, 0, 6));
    dir.write("lih3.dat", recordBytes(9, 9, 9, 2)); // beyond the last bin: not read
    CapturedMessages m;
    clearScatterDataCache();
    const auto data = loadScatterData(dir.file("lih%d.dat"));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->bins.size(), 3u);
    EXPECT_EQ(data->bins[0].p, 100);
    EXPECT_EQ(data->bins[1].kickVar, 0.6);
    EXPECT_TRUE(data->bins[0].records.empty()); // file i belongs to bin i
    ASSERT_EQ(data->bins[1].records.size(), 2u);
    EXPECT_EQ(data->bins[1].records[1].process, 3);
    EXPECT_EQ(data->bins[1].cumulative[1], 5);
    EXPECT_DOUBLE_EQ(data->bins[1].totalRate, 5);
    EXPECT_DOUBLE_EQ(data->bins[1].totalLoss, 2.5 + 2 * 0.5 + 3 * 0.25);
    EXPECT_DOUBLE_EQ(data->bins[2].totalLoss, 3.5 + 4);
    EXPECT_EQ(data->bins[0].totalLoss, 1.5);
    EXPECT_TRUE(m.texts.empty()); // loading texts only in graphics mode
    EXPECT_EQ(loadScatterData(dir.file("lih%d.dat")), data);
}

TEST(ScatterDataFiles, DamagedFilesGiveWarningsNeverCrashes) {
    DataFolder dir;
    struct Case {
        const char* what;
        std::string text, record1;
        std::size_t bins, records;
        const char* message;
    };
    const std::string good = "100\t1\t0\t0\n200\t2\t0\t0\n";
    const Case cases[] = {
        {"garbage text", "\x7f\x45LF\x01\x02", "", 0, 0, "holds no momentum bin"},
        {"empty text", "", "", 0, 0, "holds no momentum bin"},
        {"line of three numbers", "100\t1\t0\t0\n200\t2\t0\n300\t3\t0\t0\n", "", 1, 0, "line 2 is not four numbers"},
        {"falling momenta", "200\t1\t0\t0\n100\t2\t0\t0\n", "", 1, 0, "does not increase"},
        {"infinite value", "100\t1\t0\t0\n200\tinf\t0\t0\n", "", 1, 0, "line 2"},
        {"negative variance", "100\t1\t-4\t0\n", "", 1, 0, "negative variance"},
        {"truncated record", good, recordBytes(1, 1, 1, 1) + "abc", 2, 1, "partial interaction record"},
        {"NaN rate", good, recordBytes(std::nanf(""), 1, 1, 1) + recordBytes(1, 1, 1, 9), 2, 1, "invalid numbers"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string stem = "m" + std::to_string(n++) + "_";
        dir.write(stem + "0", c.text);
        if (!c.record1.empty()) dir.write(stem + "1", c.record1);
        CapturedMessages m;
        const auto data = loadScatterData(dir.file(stem + "%d"));
        EXPECT_EQ(data ? data->bins.size() : 0, c.bins) << c.what;
        if (data && data->bins.size() > 1) {
            EXPECT_EQ(data->bins[1].records.size(), c.records) << c.what;
        }
        EXPECT_TRUE(anyContains(m.texts, "[WARNING]") && anyContains(m.texts, c.message)) << c.what;
    }
    CapturedMessages m;
    EXPECT_FALSE(loadScatterData(dir.file("missing%d")));
    EXPECT_TRUE(anyContains(m.texts, "[WARNING] Could not open scatter data file"));
    // A template without a field names one file: its bins are read, not its bytes as records.
    dir.write("plain", good);
    const auto plain = loadScatterData(dir.file("plain"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->bins[1].records.empty());
    EXPECT_TRUE(anyContains(m.texts, "has no %d field"));
}

TEST(ScatterDataFiles, BinChoiceAndRecordPick) {
    ScatterData d;
    d.bins.resize(3);
    d.bins[0].p = 100, d.bins[1].p = 200, d.bins[2].p = 300;
    EXPECT_EQ(scatterBinOf(d, 99.9, 0.5), -1);
    EXPECT_EQ(scatterBinOf(d, std::nan(""), 0.5), -1);
    EXPECT_EQ(scatterBinOf(d, 300, 0.5), 3);
    EXPECT_EQ(scatterBinOf(d, 200, 0.999), 1);
    EXPECT_EQ(scatterBinOf(d, 225, 0.2), 2); // 25 % of the way: the upper bin with probability 0.25
    EXPECT_EQ(scatterBinOf(d, 225, 0.3), 1);
    ScatterBin b;
    b.records = {{0, 0, 0, 1}, {2, 0, 0, 2}, {1, 0, 0, 3}};
    finishBin(b);
    EXPECT_EQ(pickRecord(b, 0)->process, 2); // a record of rate 0 is never picked
    EXPECT_EQ(pickRecord(b, 1.99)->process, 2);
    EXPECT_EQ(pickRecord(b, 2)->process, 3);
    EXPECT_EQ(pickRecord(b, 3)->process, 3);
    EXPECT_EQ(pickRecord(ScatterBin{}, 0), nullptr);
}

// A material of bins at 100, 200 and 300 MeV/c with the same tables in each.
ScatterData material(double a, double v, double k, const std::vector<InteractionRecord>& records = {}) {
    ScatterData d;
    d.bins.resize(3);
    for (int i = 0; i < 3; ++i) {
        ScatterBin& b = d.bins[static_cast<std::size_t>(i)];
        b.p = 100.0 * (i + 1);
        b.meanLoss = a, b.lossVar = v, b.kickVar = k;
        b.records = records;
        finishBin(b);
    }
    return d;
}

// A muon of momentum p (MeV/c) along z, from stream key `key`.
Particle muonOfMomentum(double p, std::uint32_t key) {
    Particle m(7, key);
    m.species = MuPlus;
    m.u = {0, 0, p * kMeVPerC / species(MuPlus).mass};
    return m;
}
double momentum(const Particle& p) {
    return species(MuPlus).mass * norm(p.u) / kMeVPerC;
}

TEST(MaterialIntegration, WithoutScatteringTheLossIsExactlyTheTotalMeanLoss) {
    const ScatterData d = material(2.5, 0.4, 0.6, {{2, 0.5f, 1, 1}, {3, 0.25f, 2, 3}});
    Particle p = muonOfMomentum(200, 1);
    const double L = speedOfU(norm(p.u)) * 1e-10;
    integrateMaterial(p, 0, 1e-10, NoField{}, &d, false);
    EXPECT_EQ(p.state, ParticleState::Active);
    EXPECT_NEAR(200 - momentum(p), d.bins[1].totalLoss * L, 1e-9 * d.bins[1].totalLoss * L);
    EXPECT_EQ(p.u.x, 0);
    EXPECT_EQ(p.u.y, 0);
    EXPECT_NEAR(p.pos.z, L, 1e-12);
}

// Sums over n muons of 200 MeV/c sent through the material for 1 ns (path length L each): the
// momentum change, its square and the squared transverse momentum.
struct Ensemble {
    double n = 0, L = 0, dp = 0, dp2 = 0, pt2 = 0;
    Ensemble(const ScatterData& d, int count) : n(count) {
        for (int i = 0; i < count; ++i) {
            Particle p = muonOfMomentum(200, static_cast<std::uint32_t>(i));
            L = speedOfU(norm(p.u)) * 1e-9;
            integrateMaterial(p, 0, 1e-9, NoField{}, &d, true);
            const double change = momentum(p) - 200;
            dp += change, dp2 += change * change;
            pt2 += std::pow(species(MuPlus).mass * std::hypot(p.u.x, p.u.y) / kMeVPerC, 2);
        }
    }
    double mean() const { return dp / n; }
    double variance() const { return dp2 / n - mean() * mean(); }
};

TEST(MaterialIntegration, MeanAndVarianceOfTheMomentumChangeMatchTheTables) {
    const double a = 30, v = 40;
    const Ensemble e(material(a, v, 0), 4000);
    EXPECT_NEAR(e.mean(), -a * e.L, 4 * std::sqrt(v * e.L / e.n));
    EXPECT_NEAR(e.variance() / (v * e.L), 1, 0.1);
}

TEST(MaterialIntegration, KicksAndDiscreteInteractions) {
    // Kicks alone: transverse momentum variance 2·k·L (two components).
    const double k = 5;
    const Ensemble kicked(material(0, 0, k), 3000);
    EXPECT_NEAR(kicked.pt2 / kicked.n / (2 * k * kicked.L), 1, 0.1);
    // Discrete interactions bring the mean loss to A·L.
    const ScatterData d = material(1, 0, 0, {{20, 0.5f, 0, 4}, {10, 1.5f, 0, 5}});
    const Ensemble hit(d, 3000);
    const double A = d.bins[1].totalLoss; // 1 + 20·0.5 + 10·1.5 = 26 per m
    EXPECT_NEAR(-hit.mean() / (A * hit.L), 1, 0.05);
}

TEST(MaterialIntegration, MomentumOutsideTheTablesEndsTheParticle) {
    const ScatterData d = material(0, 0, 0);
    Particle low = muonOfMomentum(50, 1), high = muonOfMomentum(400, 1), stopped = muonOfMomentum(150, 1);
    integrateMaterial(low, 0, 1e-11, NoField{}, &d, true);
    integrateMaterial(high, 0, 1e-11, NoField{}, &d, true);
    EXPECT_EQ(low.state, ParticleState::BelowScatterData);
    EXPECT_EQ(high.state, ParticleState::AboveScatterData);
    // A loss larger than the momentum stops the particle in the material instead of reversing it.
    ScatterData thick = material(0, 0, 0);
    for (auto& b : thick.bins) b.totalLoss = 1e9;
    integrateMaterial(stopped, 0, 1e-9, NoField{}, &thick, false);
    EXPECT_EQ(stopped.state, ParticleState::BelowScatterData);
    EXPECT_GT(stopped.u.z, 0);
}

// A record that takes the whole momentum of its bin (a nuclear absorption) removes the particle
// even when its momentum lies above that bin: bins 200 MeV/c apart above a first bin of 100 MeV/c,
// so that what a lower bin's record would leave of a momentum between bins is still in range.
TEST(MaterialIntegration, ARecordTakingTheBinsWholeMomentumRemovesTheParticle) {
    ScatterData d;
    const double rate = 5; // per m
    for (const double p : {100.0, 300.0, 500.0}) {
        ScatterBin b;
        b.p = p;
        b.records = {{static_cast<float>(rate), static_cast<float>(p), 0, 1}};
        finishBin(b);
        d.bins.push_back(std::move(b));
    }
    constexpr int n = 2000;
    int kept = 0;
    double L = 0;
    for (int i = 0; i < n; ++i) {
        Particle p = muonOfMomentum(450, static_cast<std::uint32_t>(i));
        L = speedOfU(norm(p.u)) * 1e-9;
        integrateMaterial(p, 0, 1e-9, NoField{}, &d, true);
        if (p.active()) {
            ++kept;
            EXPECT_NEAR(momentum(p), 450, 1e-9); // never a particle left with what an absorption spared
        } else {
            EXPECT_EQ(p.state, ParticleState::BelowScatterData);
        }
    }
    const double expected = std::exp(-rate * L);
    EXPECT_NEAR(kept / double(n), expected, 4 * std::sqrt(expected * (1 - expected) / n));
}

} // namespace
} // namespace trakona
