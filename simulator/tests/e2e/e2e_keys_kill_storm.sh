#!/usr/bin/env bash
# Randomized kill test: five run files of five short seeded keys each, worked through by starts
# of model317 of which most are killed with SIGKILL, either from outside after a random delay or
# by the process itself at a random one of its file operations (M317_TEST_KILL_AT="*@n"). The
# schedule follows from one fixed seed. Afterwards every key that finished has exactly one
# record, an interrupted key at most one, every record is graded OK and carries the identity of
# the preferences, no start hung, and the last three run files are kept in order.
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs 0.0003 # an intermediate result every 18 ms
python3 - "$MODEL317" "$M317KEY" <<'PY'
import collections, os, random, subprocess, sys, time

model317, m317key = sys.argv[1:3]
SEED = int(os.environ.get("M317_KILL_STORM_SEED", "317"))  # another seed explores other schedules
ROUNDS, KEYS_PER_ROUND = 5, 5
STARTS_PER_ROUND = 20  # starts per run file that may be killed; then starts run undisturbed
KILL_SECONDS = 20      # no more kills after this, so a starved machine cannot drag the test on
HANG_SECONDS = 30      # a start that takes longer hangs
rng = random.Random(SEED)


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def key(seed):
    # K=300 for 300 generations (or 40 ratchet clicks): a few milliseconds of work.
    out = subprocess.run([m317key, "make", "300", "2", "0", "0", "0", "0.1", "-0.05", "0", "40", "300", "0",
                          str(seed)], check=True, capture_output=True, text=True)
    return out.stdout


# Kills from outside fall within the time of an undisturbed start with one key, measured here, so
# that they hit every phase of a start on a fast machine and under a sanitizer alike.
os.mkdir("calibration")
with open("calibration/run", "w") as run:
    run.write(key(1))
subprocess.run(["cp", "M317_Preferences.txt", "calibration/"], check=True)
t0 = time.monotonic()
subprocess.run([model317], cwd="calibration", stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL, timeout=HANG_SECONDS, check=True)
KILL_WITHIN = time.monotonic() - t0

screens = []        # (screen text, whether that start was killed)
kills = 0
run_texts = []
began = time.monotonic()
for round_number in range(ROUNDS):
    seeds = range(100 * (round_number + 1), 100 * (round_number + 1) + KEYS_PER_ROUND)
    text = "Round %d\n" % round_number + "".join(key(s) for s in seeds)
    run_texts.append(text)
    with open("run", "w") as run:
        run.write(text)
    starts = 0
    while os.path.exists("run"):
        starts += 1
        env = dict(os.environ)
        env.pop("M317_TEST_KILL_AT", None)
        delay = None
        draw = rng.random()
        storm = starts <= STARTS_PER_ROUND and time.monotonic() - began < KILL_SECONDS
        if storm and draw < 0.6:
            env["M317_TEST_KILL_AT"] = "*@%d" % rng.randint(1, 10)
        elif storm and draw < 0.95:
            delay = rng.uniform(0.0, KILL_WITHIN)
        with open("screen.txt", "wb") as screen:
            process = subprocess.Popen([model317], stdin=subprocess.DEVNULL, stdout=screen,
                                       stderr=subprocess.STDOUT, env=env)
            if delay is not None:
                try:
                    process.wait(timeout=delay)
                except subprocess.TimeoutExpired:
                    process.kill()
            try:
                status = process.wait(timeout=HANG_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                fail("a start hung (round %d, start %d)" % (round_number, starts))
        killed = status == -9
        kills += killed
        if not killed and status != 0:
            fail("a start ended with status %d" % status)
        with open("screen.txt", "rb") as screen:
            screens.append((screen.read().decode("latin-1"), killed))
        if starts > STARTS_PER_ROUND + 5:
            fail("run file of round %d not completed after %d starts" % (round_number, starts))

# Which keys each start tried and which it finished ("... simulation has ended" is printed after
# the key's block is in the results file).
tried = collections.Counter()
finished = set()
for text, _ in screens:
    current = None
    tried_here = set()
    for line in text.splitlines():
        if line.startswith("----- Trying to \tsimulate"):
            current = int(float(line.split(":", 1)[1].split()[11]))
            tried_here.add(current)
        elif "simulation has ended without errors" in line and current is not None:
            finished.add(current)
    tried.update(tried_here)
repeated = [seed for seed, n in tried.items() if n > 1]
if repeated:
    fail("keys tried by more than one start: %s" % repeated)

check = subprocess.run([m317key, "check", "M317_RESULTS.txt"], capture_output=True, text=True)
if check.returncode != 0:
    fail("m317key check:\n" + check.stdout + check.stderr)
results = open("M317_RESULTS.txt", encoding="latin-1").read()
records = collections.Counter()
complete = set()
for block in results.split("&ProcessResultM317")[1:]:
    lines = block.split("\n")
    table = lines[1].split("\t")
    seed, intm = int(float(table[15])), float(table[18])
    records[seed] += 1
    if intm == 0:
        complete.add(seed)
    if lines[2] != "e2e group":
        fail("record of seed %d carries the identity '%s'" % (seed, lines[2]))
doubled = [seed for seed, n in records.items() if n > 1]
if doubled:
    fail("keys with more than one record: %s" % doubled)
lost = sorted(finished - complete)
if lost:
    fail("finished keys without their record: %s" % lost)
if not finished:
    fail("no key finished")

for name in (" IntermediateResult", "run", "position_in_run_file.txt"):
    if os.path.exists(name):
        fail("'%s' left behind" % name)
for generation, name in enumerate(("completed_run_file.txt", "completed_run_file1.txt",
                                   "completed_run_file2.txt")):
    if open(name).read() != run_texts[-1 - generation]:
        fail("%s does not hold the run file of round %d" % (name, ROUNDS - 1 - generation))

print("%d starts, %d killed (outside kills within %.2f s), %d keys finished, %d records, %.1f s" %
      (len(screens), kills, KILL_WITHIN, len(finished), sum(records.values()), time.monotonic() - began))
PY
echo "PASS"
