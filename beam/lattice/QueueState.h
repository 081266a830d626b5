// The queue state of a run: whether its design is a queued result under recheck and what that
// result has gathered so far. The run loop owns it and hands it to taking queued results and to
// storing results.
#pragma once

#include <string>
#include <vector>

namespace trakona {

struct QueueState {
    std::string file;           // the queue file; empty: no queue
    std::vector<double> scores; // scores of the result under recheck so far
    double work = 0;            // its work so far, million particle-steps
    int runsRequired = 5;       // runs before a quarantined result is stored
    bool inQueue = false;       // the current result is (still) in quarantine
};

} // namespace trakona
