#!/usr/bin/env bash
# Damaged and hostile files never crash model317 nor lose a command: a run file of several
# megabytes of binary garbage, an over-long command, a missing final "#", a position beyond the
# end, a garbled position file and a corrupt preferences file.
source "$(dirname "$0")/lib.sh"
make_preferences

# Several megabytes of garbage around two commands: both run, the file is completed.
{ head -c 3000000 /dev/urandom | tr -d '&#'; printf '&remark inside garbage#'; head -c 100000 /dev/urandom | tr -d '&#'; printf '&quit#'; } >run
run out1.txt
[[ $STATUS == 0 ]] || fail "garbage run file ended with $STATUS"
contains out1.txt $'----- Trying to \tremark inside garbage'
expect_count out1.txt "Current universal time is:  " 2
run out1b.txt
contains out1b.txt "Current run-file has been completed."

# A command longer than 1000000 characters: the limit message, the file is retired.
{ printf '&remark '; head -c 1000100 /dev/zero | tr '\0' 'x'; printf '#&remark after#'; } >run
run out2.txt
[[ $STATUS == 0 ]] || fail "over-long command ended with $STATUS"
contains out2.txt "Command in default run file is to longer than 1000000 characters"
[[ -f completed_run_file.txt && ! -f run ]] || fail "over-long run file not retired"

# A missing final "#": the last command does not run.
printf '&remark first#&remark unfinished' >run
run out3.txt
contains out3.txt $'----- Trying to \tremark first'
lacks out3.txt "unfinished"

# A position beyond the end: the position file is set aside, this start ends, the next begins
# with the first command.
printf '&remark from the top#' >run
printf 'The current position is: &500#\n' >position_in_run_file.txt
run out4.txt
[[ $STATUS == 0 ]] || fail "position beyond end ended with $STATUS"
contains out4.txt "Position file was corrupt! (Bad_position_in_run_file2.txt was deleted, if it existed)"
lacks out4.txt "from the top"
[[ -f Bad_position_in_run_file.txt && -f run ]] || fail "position file not rotated or run file lost"
run out5.txt
contains out5.txt $'----- Trying to \tremark from the top'

# A garbled position file: rejected once, the run file starts from its beginning.
printf '&remark again from the top#' >run
head -c 2000 /dev/urandom >position_in_run_file.txt
printf '&12345678901#' >>position_in_run_file.txt
run out6.txt
contains out6.txt $'----- Trying to \tremark again from the top'
[[ -f Bad_position_in_run_file1.txt ]] || fail "second rejection did not rotate"

# A corrupt preferences file: set aside, and the first-start questions are asked again.
sed -i '41s/.*/sixty/' M317_Preferences.txt
run out7.txt "$FIRST_START_ANSWERS"$'\n'
[[ $STATUS == 0 ]] || fail "corrupt preferences start ended with $STATUS"
contains out7.txt "The preferences file was corrupt!"
contains out7.txt "Apparently you have just started this simulator for the first time."
[[ -f Corrupt_Preferences.txt && -f M317_Preferences.txt ]] || fail "corrupt preferences not rotated or not rewritten"
echo PASS
