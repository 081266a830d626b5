#!/usr/bin/env bash
# First start without preferences: the dialogue is answered from standard input, the file is
# written and a second start reads it back unchanged without asking again.
source "$(dirname "$0")/lib.sh"

answers=$'\n'                     # press enter
answers+=$'abc\n5000\n20\n'         # memory: a word and a value above 4000 are asked again
answers+=$'d\n'                   # days: the default
answers+=$'yes\n1\n0.25\n'          # too simple: yes, 1 MB, a quarter hour
answers+=$'yes\nyes\n'            # personalise, twice
answers+=$'Test Group\nTester\nhttp://example.org\n'
answers+=$'bad code\ngoodcode\n'  # a code with a blank is asked again
answers+=$'pin2\nNowhere\n2 GHz test box\n'
answers+=$'\n'                    # no run file: press enter to quit
run out1.txt "$answers"
[[ $STATUS == 0 ]] || fail "first start ended with $STATUS"
contains out1.txt "Apparently you have just started this simulator for the first time."
contains out1.txt "* Please correct * "
contains out1.txt "* Please correct! * No tabs and spaces allowed in GroupNameCheckPIN : "
prefs=M317_Preferences.txt
[[ $(wc -l <"$prefs") == 56 ]] || fail "preferences file has $(wc -l <"$prefs") lines"
for pair in "3:Test Group" "5:Tester" "7:goodcode" "9:pin2" "11:http://example.org" "13:Nowhere" \
    "19:2 GHz test box" "49:1" "51:20" "53:0.25" "55:7"; do
    line=${pair%%:*} want=${pair#*:}
    [[ "$(sed -n "${line}p" "$prefs")" == "$want" ]] || fail "line $line is '$(sed -n "${line}p" "$prefs")', expected '$want'"
done
contains "$prefs" "EEPerformance of this system (MegaIndividualsPerSecond in a 233016 individuals (= 20 MB) population): "
# The interrupt intervals follow the measured speed; without any speed both are 1.
if [[ "$(sed -n 21p "$prefs")" == 0 ]]; then
    contains out1.txt "Your computer is too slow for meaningful simulations."
    [[ "$(sed -n 29p "$prefs")" == 1 && "$(sed -n 31p "$prefs")" == 1 ]] || fail "intervals of a machine without speed"
fi
head -55 "$prefs" >first.txt

run out2.txt $'\n'
[[ $STATUS == 0 ]] || fail "second start ended with $STATUS"
lacks out2.txt "Apparently you have just started"
contains out2.txt " Public family or group name ........................... : Test Group"
head -55 "$prefs" >second.txt
cmp first.txt second.txt || fail "preferences changed when read back and saved again"
contains "README manual.txt" "$(sed -n 3p "$prefs")"

# Eleven wrong answers end the start-up with status -1 (255).
rm -f "$prefs"
run out3.txt $'\n'"$(printf 'x\n%.0s' {1..11})"
[[ $STATUS == 255 ]] || fail "eleven wrong answers ended with $STATUS, expected 255"
contains out3.txt "User failed more than 10 times to type in a number in correct range"
echo PASS
