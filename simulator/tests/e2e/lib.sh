# Shared by the end-to-end scripts of model317: each runs the real binary (first argument) in a
# fresh temporary folder that is removed afterwards.
set -euo pipefail
MODEL317=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/m317e2e_XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# contains FILE TEXT: the file holds the text (fixed string, may span lines with $'...').
contains() {
    python3 - "$1" "$2" <<'PY' || fail "'$1' lacks: $2"
import sys
sys.exit(0 if sys.argv[2].encode() in open(sys.argv[1], 'rb').read() else 1)
PY
}

lacks() {
    if python3 - "$1" "$2" <<'PY'; then fail "'$1' holds: $2"; fi
import sys
sys.exit(0 if sys.argv[2].encode() in open(sys.argv[1], 'rb').read() else 1)
PY
}

# count FILE TEXT: how often the text occurs.
count() {
    python3 - "$1" "$2" <<'PY'
import sys
print(open(sys.argv[1], 'rb').read().count(sys.argv[2].encode()))
PY
}

expect_count() { # FILE TEXT N
    local n
    n=$(count "$1" "$2")
    [[ "$n" == "$3" ]] || fail "'$2' occurs $n times in $1, expected $3"
}

# Answers of a first start: Enter, 2 MB, half a day, nothing too simple, anonymous.
FIRST_START_ANSWERS=$'\n2\n0.5\n\nno\n'

# run OUTPUT [STDIN]: one start of model317; the exit status is kept in $STATUS.
run() {
    set +e
    printf '%s' "${2:-}" | timeout 60 "$MODEL317" >"$1" 2>&1
    STATUS=$?
    set -e
}

# A preferences file from a real first start (in a folder without run file), with routed
# output sent to the screen so that the "Trying" lines can be checked.
make_preferences() {
    run first_start.out "$FIRST_START_ANSWERS"$'\n'
    [[ -f M317_Preferences.txt ]] || fail "no preferences file after the first start"
    sed -i '37s/.*/1/' M317_Preferences.txt
    rm -f first_start.out
}

# simulate_key PARAMETERS: a simulate command whose check value (CRC-32 of the parameter text,
# as signed 32 bits) holds.
simulate_key() {
    python3 - "$1" <<'PY'
import sys, zlib
text = sys.argv[1]
crc = zlib.crc32(text.encode())
print("simulate %d:%s" % (crc - (1 << 32) if crc >= 1 << 31 else crc, text), end="")
PY
}
