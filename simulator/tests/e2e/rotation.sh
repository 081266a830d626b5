#!/usr/bin/env bash
# Completed run files rotate in three generations; a fourth drops the oldest.
source "$(dirname "$0")/lib.sh"
make_preferences
for i in 1 2 3 4; do
    printf '&remark run file %d#' "$i" >run
    run out$i.txt
    [[ $STATUS == 0 ]] || fail "start $i ended with $STATUS"
    contains out$i.txt "Current run-file has been completed. Files are renamed and completed_run_file2.txt has been deleted, if it was in the simulators folder."
    [[ ! -f run && ! -f position_in_run_file.txt ]] || fail "start $i left its run file or position"
    if [[ $i == 3 ]]; then
        [[ "$(cat completed_run_file2.txt)" == "&remark run file 1#" ]] || fail "oldest generation wrong"
    fi
done
[[ "$(cat completed_run_file.txt)" == "&remark run file 4#" ]] || fail "newest generation wrong"
[[ "$(cat completed_run_file1.txt)" == "&remark run file 3#" ]] || fail "middle generation wrong"
[[ "$(cat completed_run_file2.txt)" == "&remark run file 2#" ]] || fail "oldest generation wrong"
echo PASS
