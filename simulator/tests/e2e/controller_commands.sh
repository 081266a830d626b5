#!/usr/bin/env bash
# A run file of controller commands: Trying lines, the error for the unknown command, and the
# double summary box of a batch that ends with quit.
source "$(dirname "$0")/lib.sh"
make_preferences
cat >run <<'RUN'
This run file only uses commands of the controller.
&remark starting the example#
&help#
&licence#
&measureMINDS#
&frobnicate the widgets#
&quit#
&remark this is never reached#
RUN
run out.txt
[[ $STATUS == 0 ]] || fail "ended with $STATUS"
contains out.txt $'----- Trying to \tremark starting the example\n----- Trying to \tremark starting the example&remark starting the example#\n'
contains out.txt $'----- Trying to \thelp\n'
contains out.txt "=== Commands from SController ="
contains out.txt $'----- Trying to \tlicence\n'
contains out.txt "#"$'\n'"Performance on this CPU currently reaches "
contains out.txt "*** Command in batchfile is not known. This may have been a hot command affecting subsequent evolution or output integrity. The command was \"frobnicate the widgets\""
contains out.txt $'----- Trying to \tquit&quit\nOK, I\'m leaving ...'
lacks out.txt "this is never reached"
expect_count out.txt "Current universal time is:  " 2
contains out.txt "* Some simulations conducted had ended with ERRORS"
# The position file points behind "quit"; the run file is not completed yet.
[[ -f run ]] || fail "the run file was retired although a command is left"
contains position_in_run_file.txt "The current position is:      "$'\t\t&'"$(($(grep -bo '&quit#' run | cut -d: -f1) + 6))#"
echo PASS
