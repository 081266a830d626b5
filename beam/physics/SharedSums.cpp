/*
 * Sums shared by threads are deferred through a thread-local ledger pointer that LedgerScope
 * installs; addToSharedSum records into it or adds at once, and apply replays entries in recording
 * order.
 */
#include "physics/SharedSums.h"

namespace trakona {

namespace {

thread_local SumLedger* threadLedger = nullptr;

} // namespace

void SumLedger::record(SumAddition add, void* target, std::span<const double> values) {
    // Entries keep an offset and count into values_, not a span, because values_ may reallocate as
    // later additions append.
    entries_.push_back({add, target, static_cast<std::uint32_t>(values_.size()), static_cast<std::uint32_t>(values.size())});
    values_.insert(values_.end(), values.begin(), values.end());
}

void SumLedger::apply() {
    const std::span<const double> all(values_);
    for (const Entry& e : entries_)
        e.add(e.target, all.subspan(e.first, e.count));
    clear();
}

void SumLedger::clear() {
    entries_.clear();
    values_.clear();
}

void addToSharedSum(SumAddition add, void* target, std::span<const double> values) {
    if (threadLedger)
        threadLedger->record(add, target, values);
    else
        add(target, values);
}

LedgerScope::LedgerScope(SumLedger& ledger) : previous_(threadLedger) {
    threadLedger = &ledger;
}

LedgerScope::~LedgerScope() {
    threadLedger = previous_;
}

} // namespace trakona
