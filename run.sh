#!/usr/bin/env bash
# Installs what is missing, builds the Release build and runs model317 on the bundled example in
# a fresh work folder (work/model317/), then one design of trakona's muon front end (work/trakona/).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
work="$top/work/model317"
rm -rf "$work"
mkdir -p "$work"
cp "$top"/examples/model317/* "$work"/
cd "$work"
# model317 pauses for Enter at the end of an interactive session; feed it one.
echo | "$top/build/release/simulator/model317"
# Grade every record the example produced with the project's own checker.
echo
echo "=== build/release/tools/m317key check M317_RESULTS.txt"
"$top/build/release/tools/m317key" check M317_RESULTS.txt

# Summarise the example's histories for the project: a table per parameter set and a figure.
echo
echo "=== build/release/tools/m317key summary -o work/model317 M317_RESULTS.txt"
"$top/build/release/tools/m317key" summary -o "$work" M317_RESULTS.txt

# One design of trakona's muon front end (examples/trakona/lattices/muon_frontend.txt, a random
# design of its genome) in a fresh work folder (work/trakona/), on data files written there by
# trakona-data; a twentieth of the rod's pions (-/20) keeps it to a few seconds.
echo
echo "=== trakona: one design of the muon front end in work/trakona"
work="$top/work/trakona"
rm -rf "$work"
mkdir -p "$work/lattices"
"$top/build/release/tools/trakona-data" --out "$work/datafiles" >/dev/null
cp "$top/examples/trakona/lattices/muon_frontend.txt" "$work/lattices/"
ln -s "$top/build/release/beam/trakona" "$work/trakona"
echo "runner" >"$work/user.txt"
(cd "$work" && ./trakona -c -once -/20 muon_frontend </dev/null >trakona.log 2>&1)
tr '\r' '\n' <"$work/trakona.log" |
    grep -E "^(Beamline|Using seed|Tantalum rod source data loaded|Tracking central particle.*Done|Run finished)"
echo
