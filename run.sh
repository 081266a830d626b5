#!/usr/bin/env bash
# Installs what is missing, builds the Release build and runs model317 on the bundled example in
# a fresh work folder (work/model317/).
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
