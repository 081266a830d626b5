// Uniform and Poisson random numbers of the engine: L'Ecuyer's combined multiplicative congruential
// generator with a Bays-Durham shuffle table of 32 entries, in pure 32-bit signed integer arithmetic,
// so that the deviates of one seed are the same on every platform.
#pragma once

#include <cmath>
#include <cstdint>

class EERandom {
public:
    static constexpr std::int32_t IM1 = 2147483563;
    static constexpr std::int32_t IM2 = 2147483399;
    static constexpr std::int32_t IA1 = 40014;
    static constexpr std::int32_t IA2 = 40692;
    static constexpr std::int32_t IQ1 = 53668;
    static constexpr std::int32_t IQ2 = 52774;
    static constexpr std::int32_t IR1 = 12211;
    static constexpr std::int32_t IR2 = 3791;
    static constexpr std::int32_t NTAB = 32;
    static constexpr std::int32_t IMM1 = IM1 - 1;
    static constexpr std::int32_t NDIV = 1 + IMM1 / NTAB;
    static constexpr double AM = 1.0 / IM1;

    std::int32_t poi32InitialSeed;
    std::int32_t poi32IntermediateTopQuality; // state of the first generator
    std::int16_t poi32TQ_j;                   // table index
    std::int32_t poi32TQ_k;                   // quotient scratch value
    std::int32_t poi32TQ_idum2;               // state of the second generator
    std::int32_t poi32TQ_iy;                  // last output of the shuffle
    std::int32_t poi32TQ_iv[NTAB];            // shuffle table

    // Seed 0, which behaves like seed 1. Constant-evaluated for the global, so it is ready before main.
    constexpr EERandom()
        : poi32InitialSeed(0), poi32IntermediateTopQuality(0), poi32TQ_j(0), poi32TQ_k(0), poi32TQ_idum2(0),
          poi32TQ_iy(0), poi32TQ_iv{} {
        voiInitializeRNGsFromSeed();
    }

    // (Re)initialises all state from poi32InitialSeed; a seed below 1 counts as 1.
    constexpr void voiInitializeRNGsFromSeed() {
        std::int32_t idum = poi32InitialSeed;
        poi32TQ_iy = 0;
        if (idum < 1) idum = 1;
        poi32TQ_idum2 = idum;
        // 40 rounds; the first 8 only warm the generator up.
        for (std::int32_t j = NTAB + 7; j >= 0; --j) {
            const std::int32_t k = idum / IQ1;
            idum = IA1 * (idum - k * IQ1) - k * IR1;
            if (idum < 0) idum += IM1;
            if (j < NTAB) poi32TQ_iv[j] = idum;
            poi32TQ_k = k;
            poi32TQ_j = static_cast<std::int16_t>(j);
        }
        poi32IntermediateTopQuality = idum;
        poi32TQ_iy = poi32TQ_iv[0];
    }
    // Derives a seed from the current UTC date and time, initialises from it and returns it.
    std::int32_t i32InitializeFromClock();
    // The seed i32InitializeFromClock derives from the given time (seconds since the epoch).
    static std::int32_t i32SeedFromTime(long long secondsSinceEpoch);

    // A deviate in the open interval (0, 1); never 0 and never 1.
    double f64NextUniformRNDtopQuality() {
        return f64NextUniform(poi32IntermediateTopQuality, poi32TQ_idum2, poi32TQ_iy, poi32TQ_k, poi32TQ_j,
                              poi32TQ_iv);
    }

    // One step of the generator on scalar state held by the caller, with the shuffle table `iv`.
    [[gnu::always_inline]] static double f64NextUniform(std::int32_t& idum, std::int32_t& idum2,
                                                        std::int32_t& iy, std::int32_t& k, std::int16_t& j,
                                                        std::int32_t* iv) {
        // Schrage's product IA*(x - q*IQ) - q*IR with q = x/IQ equals IA*x - q*IM and lies in
        // (-IM, IM), so the 32-bit arithmetic that wraps gives it exactly, with fewer operations.
        // The states are always positive.
        const std::uint32_t q1 = static_cast<std::uint32_t>(idum) / IQ1;
        std::int32_t first = static_cast<std::int32_t>(std::uint32_t(IA1) * static_cast<std::uint32_t>(idum) -
                                                       q1 * std::uint32_t(IM1));
        if (first < 0) first += IM1;
        const std::uint32_t q2 = static_cast<std::uint32_t>(idum2) / IQ2;
        std::int32_t second = static_cast<std::int32_t>(
            std::uint32_t(IA2) * static_cast<std::uint32_t>(idum2) - q2 * std::uint32_t(IM2));
        if (second < 0) second += IM2;
        const std::int32_t slot = iy / NDIV;
        std::int32_t out = iv[slot] - second;
        iv[slot] = first;
        if (out < 1) out += IMM1;
        idum = first;
        idum2 = second;
        iy = out;
        k = static_cast<std::int32_t>(q2);
        j = static_cast<std::int16_t>(slot);
        return AM * out;
    }
};

// The generator of the whole engine.
extern EERandom eRandom;

// The scalar state of a generator copied into a caller's local object, with the shuffle table left in
// the generator. Used in place of the generator by a loop that writes much other memory: the compiler
// can then keep the state in registers instead of storing and reloading it around every write that
// might alias it. The deviates are the generator's own; voiWriteBack() hands the state back.
class EERandomInRegisters {
public:
    explicit EERandomInRegisters(EERandom& home)
        : ppi32Table(home.poi32TQ_iv), uoi32Idum(home.poi32IntermediateTopQuality),
          uoi32Idum2(home.poi32TQ_idum2), uoi32Iy(home.poi32TQ_iy), uoi32K(home.poi32TQ_k),
          uoi16J(home.poi32TQ_j) {}
    void voiWriteBack(EERandom& home) const {
        home.poi32IntermediateTopQuality = uoi32Idum;
        home.poi32TQ_idum2 = uoi32Idum2;
        home.poi32TQ_iy = uoi32Iy;
        home.poi32TQ_k = uoi32K;
        home.poi32TQ_j = uoi16J;
    }
    double f64NextUniformRNDtopQuality() {
        return EERandom::f64NextUniform(uoi32Idum, uoi32Idum2, uoi32Iy, uoi32K, uoi16J, ppi32Table);
    }

private:
    std::int32_t* ppi32Table;
    std::int32_t uoi32Idum, uoi32Idum2, uoi32Iy, uoi32K;
    std::int16_t uoi16J;
};

constexpr std::int32_t i32PoissonCap = 2000000;

// Poisson deviate with the given limit L = exp(-mean), by multiplying uniforms until the product
// falls below L (a product equal to L goes on); capped at 2000000. Lets a caller that draws many
// deviates of one mean compute exp(-mean) once; the draws are the same as with i32Poisson. Draws from
// `random`: the engine's generator or one held in registers.
template <class Generator = EERandom>
inline std::int32_t i32PoissonWithLimit(double limit, Generator& random = eRandom) {
    // The product starts as the first deviate (1.0 times it).
    double p = random.f64NextUniformRNDtopQuality();
    if (p < limit) return 0;
    std::int32_t k = 1;
    for (;;) {
        p *= random.f64NextUniformRNDtopQuality();
        if (p < limit) return k;
        if (++k >= i32PoissonCap) return k;
    }
}

// Poisson deviate of the given mean (see i32PoissonWithLimit).
inline std::int32_t i32Poisson(double mean) {
    return i32PoissonWithLimit(std::exp(-mean));
}
