#!/usr/bin/env bash
# A start with preferences and no run file writes the manual (twice), shows the no-run-file
# message on screen and in the log, waits for Enter, shows one summary box and exits 0.
source "$(dirname "$0")/lib.sh"
make_preferences
run out.txt $'\n'
[[ $STATUS == 0 ]] || fail "ended with $STATUS"
contains out.txt "No run-file (\"run\" or \"run.txt\" in simulators folder) was found. "
contains out.txt "Enjoy the evolutionary research you are doing and press enter to quit."
contains minimal_log_file.txt "No run-file (\"run\" or \"run.txt\" in simulators folder) was found. "
contains "README manual.txt" "  Manual for Phylarium "
contains "README manual.txt" "The following is a copy of the current preferences file"
contains "README manual.txt" "READ THIS LINE FIRST"
expect_count out.txt "Current universal time is:  " 1
contains out.txt "| Wellcome to Phylarium "
for f in " RemoveResultsAfterEmailing.txt" Licence.txt "kill filetemplate.txt" "break filetemplate.txt"; do
    [[ -s "$f" ]] || fail "'$f' was not written"
done
[[ ! -e " IntermediateResult" ]] || fail "an intermediate result was left behind"
echo PASS
