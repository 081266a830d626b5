# Results files end to end: trakona's -txttobin and -bintotxt, and trakona-verify accepting signed
# files (text and binary) and rejecting edited ones. Usage: results_e2e.sh trakona trakona-verify
source "$(dirname "$0")/../../../beam/sim/tests/e2e_common.sh" "$1"
verify=$(readlink -f "$2")

# A program folder with a lattice, the data file it names and two records signed with the
# built-in key. The codes are fixed here: a change of the code's algorithm shows up as a failure,
# since the project's server must keep accepting the results volunteers already hold.
signed_folder() {
    fresh "$1"
    mkdir -p "$dir/lattices" "$dir/datafiles"
    printf "{rodsource file}\nR1 'rod.dat'\n" >"$dir/lattices/Demo.txt"
    printf '0.1 0.2 0.3\n' >"$dir/datafiles/rod.dat"
    printf '%s\r\n' 'a=012;b=958;#gen=3;' \
        '12.500000 (3.4 Mpts) [v4.44d] <Demo> {52B71009AFC4D18998D62958084362BD69C2DC2312D82AACC2B464A1DF7763A8}' \
        'a=500;b=001;#gen=1;' \
        '0.250000 (10.0 Mpts) [v4.44d] <Demo> {D1BAF493D20D195580759BC5456557232919899FBA39E5E9A5E6CDEA554A0350}' \
        >"$dir/results.txt"
}
run() {
    out=$("$dir/trakona" "$@" </dev/null 2>&1)
    rc=$?
}
# check FILE [options]: runs trakona-verify in the program folder.
check() {
    local file=$1
    shift
    out=$(cd "$dir" && env -u TRAKONA_SIGNING_KEY "$verify" "$@" "$file" 2>&1)
    rc=$?
}

signed_folder verify_text
check results.txt
expect_rc 0
expect_out "1 OK  <Demo> valid"
expect_out "2 records: 2 valid, 0 not valid"
ok

signed_folder verify_edited
sed -i 's/^12.500000/13.500000/' "$dir/results.txt"
check results.txt
expect_rc 1
expect_out "1 BAD <Demo> bad code"
expect_out "2 OK  <Demo> valid"
expect_out "2 records: 1 valid, 1 not valid"
ok

signed_folder verify_files_and_key
printf '0.1 0.2 0.4\n' >"$dir/datafiles/rod.dat"
check results.txt
expect_rc 1
expect_out "0 valid"
ok

signed_folder verify_folders_and_key
mv "$dir/lattices" "$dir/elsewhere"
check results.txt --lattices elsewhere
expect_rc 0
check results.txt
expect_rc 1
expect_out "unknown lattice"
printf 'another key\n' >"$top/key"
check results.txt --lattices elsewhere --key-file "$top/key"
expect_rc 1
out=$(cd "$dir" && TRAKONA_SIGNING_KEY="another key" "$verify" --lattices elsewhere results.txt)
[ $? = 1 ] || fail "the key of the environment was not used"
[[ "$out" == *"another key"* ]] && fail "the key was printed"
ok

signed_folder convert_round_trip
run -txttobin results.txt
expect_rc 0
expect_out "Binary saved 2 results"
[ "$(head -c 4 "$dir/results.bin")" = MB01 ] || fail "results.bin is no MB01 file"
check results.bin
expect_rc 0
expect_out "2 records: 2 valid"
run -bintotxt results.bin back.txt
expect_rc 0
cmp -s "$dir/results.txt" "$dir/back.txt" || fail "text -> binary -> text differs: $(cat -A "$dir/back.txt")"
check back.txt
expect_rc 0
ok

signed_folder convert_default_names
mv "$dir/results.txt" "$dir/results"
run -txttobin results
expect_rc 0
[ -f "$dir/results.bin" ] || fail "no results.bin"
rm "$dir/results"
run -bintotxt '"results.bin"'
expect_rc 0
[ -f "$dir/results.txt" ] || fail "no results.txt"
ok

signed_folder convert_refusals
run -bintotxt results.txt out.txt
expect_rc 1
expect_out "'results.txt' is no binary results file"
[ -e "$dir/out.txt" ] && fail "output written for a text input"
run -txttobin missing.txt
expect_rc 1
expect_out "Could not open 'missing.txt'"
check missing.bin
expect_rc 2
: >"$dir/empty.txt"
check empty.txt
expect_rc 1
expect_out "0 records"
ok

# Thousands of records convert both ways without loss.
signed_folder convert_many
awk 'BEGIN { for (i = 0; i < 5000; i++) {
    printf "a=%03d;b=%03d;#gen=%d;\r\n%.6f (%.1f Mpts) [v4.44d] <L%d>\r\n", i % 1000, (i * 7) % 1000, i % 13,
           i / 7.0, i / 10.0, i % 3 } }' >"$dir/many.txt"
run -txttobin many.txt
expect_rc 0
expect_out "Binary saved 5000 results"
run -bintotxt many.bin many2.txt
expect_rc 0
expect_out "Binary loading results... OK (5000 results)"
cmp -s "$dir/many.txt" "$dir/many2.txt" || fail "5000 records differ after the round trip"
ok

finish
