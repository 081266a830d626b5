// The queue of results waiting for a recheck, and quarantine: a finished result that would beat
// the best rechecked score of its lattice goes to the front of the queue file and is run again
// with the same genome until it has had the required number of runs; only then is it added to the
// results files, with the trimmed mean of its scores. The queue file (text results format) may
// also hold records whose tail begins with "TEST": designs sent to be test-run.
//
// The queue file is always replaced whole (a temporary file renamed over it), and a record is
// written to its new place before it leaves the old one, so a kill at any moment loses no record.
#pragma once

#include <memory>
#include <string>

#include "lattice/Genome.h"
#include "lattice/QueueState.h"
#include "lattice/ResultsText.h"

namespace trakona {

// Where storing a result writes.
struct ResultFiles {
    std::string database = "results.dat"; // bred from
    std::string outbox = "results.txt";   // waits to be sent
    std::string latticeFolder = "lattices";
};

// The genome of the next queued result to run, or null when there is none. Clears the queue
// state's scores, work and in-queue flag first. A quarantined record ("#queued" = 1) fills the
// state with its scores and work and keeps its '#' genes; a "TEST" record gives its genome without
// them and "#queued" = 2. lattice: when empty it becomes the record's; when set, a record of
// another lattice is left waiting. A record of a lattice that is no longer present, or one that
// fails the record test (bad code, old version), is dropped from the queue.
std::shared_ptr<Genome> takeQueuedResult(QueueState& queue, std::string& lattice, const SigningCallback* sign,
                                         const std::string& latticeFolder = "lattices");

// Stores a finished run's result: a recheck adds its score to the quarantined record, a new
// result that no rechecked result of its lattice beats starts a quarantine, and everything else
// (or a record that passed quarantine) is added to the results list and appended to the database
// and the outbox. genome: the run's genome with its '#' genes; it gains "#runs" (when there is a
// queue) and loses "#queued" when stored as a result.
void storeResult(Genome& genome, double score, double work, const std::string& lattice, const SigningCallback* sign,
                 ResultsList& results, const ResultsFormat& format, QueueState& queue, const ResultFiles& files = {});

// Removes the first record of the queue file (and anything unreadable before it); the file is
// deleted when nothing remains. False when the file cannot be read.
bool removeFirstQueued(const std::string& queueFile);

} // namespace trakona
