#!/usr/bin/env bash
# "kill.txt" present at a check: the current simulation ends after its step, the batch ends
# after the command, and the next start continues with the following command.
source "$(dirname "$0")/lib.sh"
make_preferences
sed -i -e '29s/.*/1/' -e '31s/.*/1/' M317_Preferences.txt # check after every individual
key=$(simulate_key " 200 2 0 0 0 0.1 -0.01 0 1000 100000 0 7")
printf '&%s#\n&remark after the kill#\n' "$key" >run
echo stop >kill.txt
run out1.txt
[[ $STATUS == 0 ]] || fail "ended with $STATUS"
contains out1.txt "The simulator found kill.txt in its working directory at: "
contains minimal_log_file.txt "The simulator found kill.txt in its working directory at: "
lacks out1.txt "remark after the kill"
[[ ! -f kill.txt && "$(cat "kill filetemplate.txt")" == stop ]] || fail "kill.txt was not renamed"
expect_count out1.txt "Current universal time is:  " 2
run out2.txt
[[ $STATUS == 0 ]] || fail "restart ended with $STATUS"
contains out2.txt $'----- Trying to \tremark after the kill'
lacks out2.txt $'----- Trying to \tsimulate'
echo PASS
