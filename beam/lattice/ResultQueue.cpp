/*
 * Implements the recheck queue on top of the text results reader and writer. firstRecord reads the
 * front record of the queue bytes in memory; removeFirstQueued and rewriteQueue cut it off and
 * write the file back. takeQueuedResult hands a run the front record and fills the shared
 * QueueState. storeResult later reads that state and the "#queued" and "#runs" genes to decide
 * whether the result goes back to the queue's front or into the results list and files.
 */
#include "lattice/ResultQueue.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/Ascii.h"
#include "common/Format.h"
#include "common/MessageChannel.h"
#include "platform/Files.h"

namespace trakona {

namespace {

// Levels of these genes: "#queued" is 1 for a quarantined result under recheck and 2 for a test
// record. "#runs" counts the runs a result has had.
constexpr const char* kQueued = "#queued";
constexpr const char* kRuns = "#runs";

// The first record of a queue file's bytes and where it ends (just after its tail line).
struct FirstRecord {
    ResultRecord record;
    std::size_t end = 0;
};

std::optional<FirstRecord> firstRecord(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    // The reader works on a FILE, so the string's bytes are opened as a read-only memory stream
    // instead of going through a file on disk.
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return std::nullopt;
    ResultReader reader(f);
    std::optional<ResultRecord> record = reader.nextRaw();
    // The offset is taken before fclose, while the stream still exists; it marks where the kept
    // part of the queue begins.
    const std::size_t end = static_cast<std::size_t>(reader.position());
    std::fclose(f);
    if (!record) return std::nullopt;
    return FirstRecord{std::move(*record), end};
}

// The queue's bytes after its first record: everything up to the end of that record goes (also
// lines before it that hold no record); none when the file holds no record.
std::optional<std::string> withoutFirst(const std::string& bytes) {
    const auto first = firstRecord(bytes);
    if (!first) return std::nullopt;
    return bytes.substr(first->end);
}

// Writes the queue's new contents; an empty queue is deleted.
void rewriteQueue(const std::string& file, const std::string& bytes) {
    // An empty remainder deletes the file; the error_code overload keeps a missing file from
    // throwing.
    if (bytes.empty()) {
        std::error_code error;
        std::filesystem::remove(file, error);
        return;
    }
    if (!replaceFile(file, bytes)) show("[WARNING] Could not open '" + file + "' to save result");
}

std::int32_t geneLevel(const Genome& g, const char* name, std::int32_t missing) {
    const Genome::Gene* gene = g.find(name);
    return gene ? gene->level : missing;
}

} // namespace

bool removeFirstQueued(const std::string& queueFile) {
    const auto bytes = platform::readWholeFile(queueFile);
    // An unreadable file changes nothing. A file holding no record is deleted, because the missing
    // remainder becomes an empty string.
    if (!bytes) return false;
    rewriteQueue(queueFile, withoutFirst(*bytes).value_or(std::string()));
    return true;
}

std::shared_ptr<Genome> takeQueuedResult(QueueState& queue, std::string& lattice, const SigningCallback* sign,
                                         const std::string& latticeFolder) {
    // Cleared before any early return, so scores and work of an earlier result never carry over to
    // a run that gets no queued record.
    queue.scores.clear();
    queue.work = 0;
    queue.inQueue = false;
    if (queue.file.empty()) return nullptr;
    RecordTest test;
    test.sign = sign;
    // Unknown lattices pass the record test because presence is checked below, where a missing
    // lattice drops the record instead of skipping it.
    test.allowUnknownLattice = true;
    test.latticeFolder = latticeFolder;
    for (;;) {
        const auto bytes = platform::readWholeFile(queue.file);
        if (!bytes) return nullptr;
        const auto first = firstRecord(*bytes);
        if (!first) return nullptr;
        const ResultRecord& record = first->record;
        const RecordVerdict verdict = checkRecord(record, test);
        if (!accepted(verdict)) {
            // A record that can never be run would otherwise block the queue, or be run while
            // a record behind it is removed in its place.
            if (const std::string warning = verdictWarning(verdict, record); !warning.empty()) show(warning);
            rewriteQueue(queue.file, bytes->substr(first->end));
            continue;
        }
        const auto recordLattice = record.lattice();
        // A record without a lattice stays at the front of the queue, and no result is taken.
        if (!recordLattice || recordLattice->empty()) return nullptr;
        if (!latticeFilePresent(*recordLattice, latticeFolder)) {
            rewriteQueue(queue.file, bytes->substr(first->end));
            return nullptr;
        }
        // A record for another lattice than the one set is left waiting, and nothing is taken.
        if (!lattice.empty() && !equalsIgnoringCase(lattice, *recordLattice)) return nullptr;
        const Genome withMeta = record.genomeValue(true);
        int mode = 0;
        if (record.isTest()) {
            show("Testing result from queue file");
            mode = 2;
        }
        if (geneLevel(withMeta, kQueued, 0) == 1) {
            show("Rechecking quarantined result");
            queue.inQueue = true;
            queue.scores = record.scores();
            queue.work = record.work();
            mode = 1;
        }
        // A record that is neither a test nor quarantined is not run and stays in the queue.
        if (mode == 0) return nullptr;
        if (lattice.empty()) lattice = *recordLattice;
        // A recheck keeps the '#' genes so that "#runs" carries on counting. A test starts from
        // the bare genome. Both then carry "#queued" as the mode for storeResult.
        auto genome = std::make_shared<Genome>(mode == 1 ? withMeta : record.genomeValue(false));
        genome->set(kQueued, mode);
        return genome;
    }
}

void storeResult(Genome& genome, double score, double work, const std::string& lattice, const SigningCallback* sign,
                 ResultsList& results, const ResultsFormat& format, QueueState& queue, const ResultFiles& files) {
    // Rounding first makes the quarantine comparison and the stored scores use the precision that
    // will be written.
    score = format.roundScore(score);
    work = format.roundWork(work);
    const bool hasQueue = !queue.file.empty();
    const int queued = geneLevel(genome, kQueued, 0);
    bool removeFirst = false;
    if (hasQueue) {
        if (queued == 1) {
            // This run counts too: a record stored with "#runs" = 2 becomes 3, and with
            // runsRequired 5 it stays in quarantine.
            const int runs = std::max(0, geneLevel(genome, kRuns, 0)) + 1;
            genome.set(kRuns, runs);
            queue.scores.push_back(score);
            show(textf("Quarantined result has now been run %d of %d times", runs, queue.runsRequired));
            work = format.roundWork(queue.work + work);
            queue.work = work;
            if (runs < queue.runsRequired) {
                queue.inQueue = true;
            } else {
                // All collected scores are averaged: with five, the lowest and highest are dropped
                // and the middle three are averaged.
                score = trimmedMean(queue.scores, format.scoreDecimals);
                show(textf("Result passed quarantine with score %lg, will be added to results file", score));
                queue.inQueue = false;
            }
        } else {
            // Scans the results newest first for records of the same lattice that have had the
            // required runs, and stops once one scores higher. Without any such record, best stays
            // at the sentinel and the new score is not beaten.
            double best = -9e99;
            bool anyRechecked = false, beaten = false;
            for (auto it = results.rbegin(); it != results.rend() && !beaten; ++it) {
                const auto recordLattice = it->lattice();
                if (!recordLattice || !equalsIgnoringCase(*recordLattice, lattice)) continue;
                if (geneLevel(it->genomeValue(true), kRuns, 0) < queue.runsRequired) continue;
                anyRechecked = true;
                best = std::max(best, it->score);
                // The comparison is strict, so a score equal to the best rechecked one still
                // starts a quarantine.
                beaten = best > score;
            }
            if (!beaten) {
                show(textf("Initiating quarantine of score %lg", score));
                show(anyRechecked ? textf("  (best rechecked score for %s is %lg)", lattice.c_str(), best)
                                  : textf("  (no rechecked scores for %s found)", lattice.c_str()));
                // With fewer than two runs required, the result is not queued and falls through to
                // being stored directly.
                if (queue.runsRequired < 2) {
                    show("Quarantine finished rather quickly (only 1 result needed)");
                } else {
                    queue.scores = {score};
                    queue.work = work;
                    queue.inQueue = true;
                }
            }
            genome.set(kRuns, 1);
        }
        // The front record is the one just run only when it came from the queue: a test, or a
        // recheck whose run count has passed one.
        removeFirst = queued == 2 || geneLevel(genome, kRuns, 0) > 1;
    }
    ResultFields fields;
    fields.lattice = lattice;
    fields.work = work;
    if (hasQueue && queue.inQueue) {
        genome.set(kQueued, 1);
        fields.scores = queue.scores;
        const ResultRecord record = makeResult(genome, fields, format, sign);
        // One rewrite moves the record from behind the front to the front, so a kill keeps it.
        const auto bytes = platform::readWholeFile(queue.file).value_or(std::string());
        // When the front copy is this record's older self, it is cut and the new copy is put in
        // its place. A queue that cannot be read or holds no record leaves no remainder, and the
        // failure is reported.
        const auto after = removeFirst ? withoutFirst(bytes) : bytes;
        rewriteQueue(queue.file, resultsText({record}) + after.value_or(std::string()));
        if (!after) show("[FATAL] Failed to delete result out of non-existant queue.");
        return;
    }
    // A stored result loses "#queued" and keeps one score: the run's own, or the trimmed mean of a
    // passed quarantine.
    genome.remove(kQueued);
    fields.scores = {score};
    const ResultRecord record = makeResult(genome, fields, format, sign);
    results.push_back(record);
    appendResult(record, files.database);
    appendResult(record, files.outbox);
    // Stored first, then taken off the queue: a kill in between reruns the record, never loses it.
    if (removeFirst && !removeFirstQueued(queue.file))
        show("[FATAL] Failed to delete result out of non-existant queue.");
}

} // namespace trakona
