// Additions to totals that the tracking threads share: the loss statistics of cells and the
// moments of apertures. Outside a tracking step an addition is made at once. During a step each
// thread records its additions in its own ledger, in the order in which it tracks its particles,
// and the main thread applies the ledgers in thread order after the step. The threads' shares are
// consecutive runs of the beam array in thread order, so every total receives its additions in
// beam order however the beam was divided: the totals do not depend on the number of threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace trakona {

// Adds the values to the total at `target`.
using SumAddition = void (*)(void* target, std::span<const double> values);

class SumLedger {
public:
    void record(SumAddition add, void* target, std::span<const double> values);
    // Makes the recorded additions in order and empties the ledger.
    void apply();
    void clear();
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        SumAddition add;
        void* target;
        std::uint32_t first, count; // into values_
    };
    std::vector<Entry> entries_;
    std::vector<double> values_;
};

// Records the addition in the calling thread's ledger, or makes it at once when the thread has none.
void addToSharedSum(SumAddition add, void* target, std::span<const double> values);

// Makes `ledger` the calling thread's ledger while the scope lasts.
class LedgerScope {
public:
    explicit LedgerScope(SumLedger& ledger);
    ~LedgerScope();
    LedgerScope(const LedgerScope&) = delete;
    LedgerScope& operator=(const LedgerScope&) = delete;

private:
    SumLedger* previous_;
};

} // namespace trakona
