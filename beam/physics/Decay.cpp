/*
 * Decays unstable particles in several weighted rounds. startDecayClock draws when the next round
 * happens. decay then picks a channel by its ratios, draws the products' momenta in the parent's
 * rest frame with phaseSpaceMomenta, and boosts them into the lab as new particles. The parent's
 * random stream supplies every draw, and its weight is shared out so each round's products carry
 * an equal part of it.
 */
#include "physics/Decay.h"

#include "physics/Kinematics.h"

#include <algorithm>
#include <cmath>

namespace trakona {

Vec3 properVelocityOfMomentum(const Vec3& p, double m) {
    if (m > 0) return p / m;
    double length = norm(p);
    if (length == 0) return {};
    // A massless momentum becomes a proper velocity of magnitude 1e20·c along p; zero momentum
    // stays zero.
    return p * (1e20 * kSpeedOfLight / length);
}

void startDecayClock(Particle& p, int nDecays) {
    if (p.species < 0 || p.species >= kSpeciesCount || p.kind().stable()) {
        p.decaysLeft = 0;
        return;
    }
    double wait = p.kind().lifetime * drawExponential(p);
    p.decaysLeft = std::max(nDecays, 0);
    // The drawn wait is split over the rounds: with 4, the first round comes after a quarter of
    // it.
    if (nDecays > 0) p.decayTau = p.tau + wait / nDecays;
}

std::vector<Vec3> phaseSpaceMomenta(double M, std::span<const double> m, Particle& rng) {
    const std::size_t k = m.size();
    std::vector<Vec3> p(k);
    if (k < 2) return p; // a single product would simply stay at rest
    const double M2 = M * M;
    for (;;) {
        double energyLeft = M;
        Vec3 P;
        Vec3 direction0;
        double weight = 1;
        // Products from the last down to index 2 get drawn momenta. Product 0 takes only a
        // direction, and products 0 and 1 are solved as a back-to-back pair in the rest frame of
        // what remains.
        for (std::size_t j = k; j-- > 0;) {
            if (j == 1) continue;
            Vec3 v = drawInUnitBall(rng);
            double s = norm2(v);
            if (j == 0) {
                direction0 = v / std::sqrt(s);
                continue;
            }
            double mj2 = m[j] * m[j];
            // |p_j|² uniform between m_j² and M², or p_j = m_j·v (slow products) with the
            // probability that keeps the density flat near rest.
            if (drawUniform(rng) >= 2 * mj2 / (3 * M2 - mj2))
                p[j] = v * std::sqrt((drawUniform(rng, M2 - mj2) + mj2) / s);
            else
                p[j] = m[j] * v;
            double Ej = std::sqrt(mj2 + norm2(p[j]));
            energyLeft -= Ej;
            P += p[j];
            weight *= std::max(m[j], norm(p[j])) / Ej;
        }
        if (energyLeft < 0) continue;
        double W2 = energyLeft * energyLeft - norm2(P);
        if (!(W2 >= 0)) continue;
        double W = std::sqrt(W2);
        if (W < m[0] + m[1]) continue;
        double m0 = m[0], m1 = m[1];
        double e0 = (W2 + m0 * m0 - m1 * m1) / (2 * W);
        double q2 = e0 * e0 - m0 * m0;
        if (q2 < 0 || q2 > W2 - m0 * m0) continue;
        double q = std::sqrt(q2);
        // The pair must carry −P to balance the drawn products, so its rest frame moves with
        // proper velocity −P/W.
        Vec3 frame = -P / W;
        p[0] = boost(direction0 * q, m0, frame);
        p[1] = boost(direction0 * -q, m1, frame);
        weight *= 2 * q / (std::sqrt(m0 * m0 + q2) + std::sqrt(m1 * m1 + q2));
        // Rejection sampling: the whole draw repeats until a uniform draw falls below the
        // accumulated weight.
        if (drawUniform(rng) < weight) break;
    }
    for (Vec3& v : p)
        v *= kSpeedOfLight;
    return p;
}

bool decay(Particle& p, int nDecays, const AllowBits& allow, std::vector<Particle>& created) {
    if (p.decaysLeft <= 0 || p.decayTau > p.tau) return false;
    if (p.species < 0 || p.species >= kSpeciesCount) return false;
    const Species& s = p.kind();

    double r = drawUniform(p);
    int c = static_cast<int>(s.channels.size()) - 1;
    // Channels are tried from last to first until their ratios exhaust r. With ratios {0.6, 0.4},
    // r = 0.3 picks channel 1 and r = 0.7 picks channel 0; if the ratios never exhaust r, channel
    // 0 is used.
    for (; c >= 0; --c)
        if ((r -= s.channels[static_cast<std::size_t>(c)].ratio) <= 0) break;
    c = std::max(c, 0);

    if (!s.channels.empty() && !s.channels[static_cast<std::size_t>(c)].products.empty()) {
        const std::vector<int>& products = s.channels[static_cast<std::size_t>(c)].products;
        std::vector<double> masses;
        for (int index : products)
            masses.push_back(species(index).mass);
        std::vector<Vec3> momenta = phaseSpaceMomenta(s.mass, masses, p);
        const Vec3 frame = p.u / kSpeedOfLight;
        for (std::size_t j = products.size(); j-- > 0;) {
            // Disallowed products are skipped only after all momenta were drawn, so the other
            // products' momenta are unaffected.
            if (!allowed(allow, products[j])) continue;
            Particle child = p;
            child.stream = drawHash(p);
            child.draws = 0;
            child.species = products[j];
            Vec3 lab = boost(momenta[j], masses[j] * kSpeedOfLight, frame);
            child.u = properVelocityOfMomentum(lab, masses[j]);
            // Each product gets the parent's weight divided by the rounds still left, including
            // this one.
            child.weight = p.weight / p.decaysLeft;
            child.tau = 0;
            child.time = 0;
            child.decayTau = 1e20;
            startDecayClock(child, nDecays);
            created.push_back(std::move(child));
        }
    }

    int before = p.decaysLeft--;
    // The last round marks the parent decayed instead of scheduling another.
    if (before == 1)
        p.state = ParticleState::Decayed;
    else
        p.decayTau = p.tau + s.lifetime * drawExponential(p) / p.decaysLeft;
    // With 4 rounds and weight W, the first round's products get W/4 and the parent keeps 3W/4.
    // Next round, the products get W/4 and the parent keeps W/2, so every round hands out W/4.
    if (p.decaysLeft > 0) p.weight *= static_cast<double>(p.decaysLeft) / (p.decaysLeft + 1);
    return true;
}

} // namespace trakona
