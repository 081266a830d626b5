#!/usr/bin/env bash
# A folder model317 may not write to: it cannot create its log, reports that on the screen and
# ends through the log-failure path with status 0, without crashing and without asking the
# first-start questions into the void. Needs an unprivileged user (root ignores permissions).
source "$(dirname "$0")/lib.sh"
as_user=()
if [[ $(id -u) == 0 ]]; then
    command -v runuser >/dev/null && id nobody >/dev/null 2>&1 || exit 77
    as_user=(runuser -u nobody --)
fi
chmod 755 "$WORK"
cp "$MODEL317" "$WORK/model317"
chmod 755 "$WORK/model317"
mkdir readonly
chmod 555 readonly
cd readonly
set +e
printf '%s' "$FIRST_START_ANSWERS"$'\n' | timeout 60 "${as_user[@]}" "$WORK/model317" >"$WORK/out.txt" 2>&1
STATUS=$?
set -e
[[ $STATUS == 0 ]] || fail "ended with $STATUS"
contains "$WORK/out.txt" "LogFileGlobal.good() == false. Some file error had occurred in SConsole::booOpenNewGlobalLogFile()"
lacks "$WORK/out.txt" "Apparently you have just started"
[[ -z "$(ls -A .)" ]] || fail "files appeared in the read-only folder"
echo PASS
