# Shared set-up of trakona's end-to-end scripts, sourced with the program as $1. Every case runs
# the real program, linked into its own folder below a temporary folder removed at the end.
set -u
bin=$(readlink -f "$1")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
passed=0
failed=0

fail() { echo "FAIL: $case: $*"; failed=$((failed + 1)); }
ok() { passed=$((passed + 1)); }

# fresh NAME: a new program folder $dir holding the program.
fresh() {
    case=$1
    dir="$top/$1"
    mkdir -p "$dir"
    ln -s "$bin" "$dir/trakona"
}
expect_rc() { [ "$rc" = "$1" ] || fail "exit code $rc, expected $1 (output: $out ${err:-})"; }
expect_out() { [[ "$out" == *"$1"* ]] || fail "output lacks '$1': $out"; }

# finish [LABEL]: prints the tally; the status tells whether every case passed.
finish() {
    echo "${1:-}$passed passed, $failed failed"
    [ "$failed" = 0 ]
}
