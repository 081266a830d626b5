// Builds the Cish syntax tree by rewriting the flat token list: repeated passes over the operators in
// ascending precedence, each reducing the first match that no looser construct overlaps.
#pragma once

#include "CishNode.h"
#include "CishOp.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace trakona {

// Reduces `nodes` in place with `ops` (sorted by ascending precedence). Every elementary step of
// matching and marking counts as work; when more than `workLimit` steps are needed the reduction stops
// where it is and the result is false.
bool cishReduce(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops,
                uint64_t workLimit);

} // namespace trakona
