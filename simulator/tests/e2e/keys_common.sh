# Shared by the end-to-end tests of simulate keys and results (sourced, not run).
# Usage in a test: source keys_common.sh "$@"   (arguments: model317 binary, m317key binary)
set -euo pipefail
MODEL317=$(readlink -f "$1")
M317KEY=$(readlink -f "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/m317keys.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# write_prefs [intermediate-minutes] [max-RAM-MB] [max-days] [slow-interrupt-interval]
# A preferences file with short periods, batch output on the screen and a known performance, so
# that no speed measurement runs.
write_prefs() {
    local intermediate=${1:-60} ram=${2:-10} days=${3:-7} slow=${4:-500000}
    local values=(
        "e2e group" "e2e person" "anonymous" "anonymous" "anonymous" "anonymous" "cpu" "os" "unknown"
        5 0 0 0 1000 "$slow" 0 0 1 2000000 "$intermediate" 0 1 0.01 0 "$ram" 0 "$days")
    {
        echo "Preferences for an end-to-end test"
        local i=0
        for v in "${values[@]}"; do
            i=$((i + 1))
            echo "explanation $i :"
            echo "$v"
        done
        echo "Last change : test"
    } > M317_Preferences.txt
}

# key K Ri Ub Sb Ur Sr Cend Tend rndseed : one framed simulate command (dmeb = dmer = rfcID = 0).
key() { "$M317KEY" make "$1" "$2" "$3" "$4" 0 "$5" "$6" 0 "$7" "$8" 0 "$9"; }

# Runs model317 in the work folder with a time limit; its screen output goes to the given file.
run_model317() { timeout 60 "$MODEL317" < /dev/null > "${1:-screen.txt}" 2>&1; }

# Number of result records in a file.
count_records() { grep -c '^&ProcessResultM317' "$1" || true; }

# The table line (line 2) of the n-th record of a file.
table_line() { awk -v n="$2" '/^&ProcessResultM317/ { r++; getline; if (r == n) { print; exit } }' "$1"; }

# Field of a parameter position (1..) in a table line; single-value records only.
table_value() { awk -F'\t' -v f="$2" '{ print $(f + 4) }' <<< "$1"; }

# Waits (up to $2 seconds) until the command in $1 succeeds.
wait_for() {
    local limit=$((${2:-20} * 10))
    for ((i = 0; i < limit; i++)); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# The random seed (input parameter 12) of every record in a file, one per line in file order.
record_seeds() { awk -F'\t' '/^&ProcessResultM317/ { getline; print $16 }' "$1"; }

# run_killed_at POINT [screen file]: one start of model317 that must kill itself at the test
# point POINT (M317_TEST_KILL_AT); fails when it ended otherwise.
run_killed_at() {
    local status=0
    M317_TEST_KILL_AT="$1" timeout 60 "$MODEL317" < /dev/null > "${2:-screen.txt}" 2>&1 || status=$?
    [[ $status == 137 ]] || fail "start with M317_TEST_KILL_AT='$1' ended with status $status, not by SIGKILL"
}
