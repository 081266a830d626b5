// The summary's figure as an SVG file, readable without the tool: the ratchet click rate of every
// parameter set against the parameter that varies across the sets (against Ur/|Sr| when several
// or none vary), with 95 % confidence intervals beside the analytic prediction; and, as a second
// panel, the fitness clicks of one history with the fitness the predicted click times lead to.
#pragma once

#include "M317Summary.h"

#include <string>

// Measured markers carry class="measured" (one per parameter set with a measured rate), the
// predicted ones class="predicted", the clicks of the second panel class="click".
std::string strSummarySVG(const M317Summary& summary);
