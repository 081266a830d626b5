#!/usr/bin/env bash
# How much the optimiser gains over random designs: RUNS runs of trakona (-c -once) on an example
# lattice whose score depends on two genome parameters (default smooth_focus: the percentage of 400
# muons through two apertures, a smooth hill over two solenoid fields; solenoid_focus is the
# harder case of narrow ridges), once with the default trial-type ratios and once with every design
# random. Both arms quarantine and recheck alike; each run's generator is seeded with its run
# number, so the figures repeat. The arms and repeats run side by side. Prints, per arm, the best
# rechecked score, the best single score and the numbers of designs and results.
#
#   bench/trakona_optimiser_bench.sh [path/to/trakona] [RUNS] [REPEATS] [LATTICE]
# (defaults: build/release/beam/trakona, 300 runs, 3 repeats with different seed offsets,
# smooth_focus; LATTICE names a file of examples/trakona/lattices without its .txt)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(readlink -f "${1:-$root/build/release/beam/trakona}")
runs=${2:-300}
repeats=${3:-3}
lattice=${4:-smooth_focus}
[ -f "$root/examples/trakona/lattices/$lattice.txt" ] || { echo "no example lattice $lattice" >&2; exit 1; }
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

ratios_random='Random=1;Mutate=0;Crossover=0;Interpolate=0;Extrapolate=0;MuSpherical=0;MuOne=0;Extreme=0;LocalGrad=0;TopoSmooth=0;CellDouble=0;CellDelete=0;CellCommute=0;'
ratios_default='Random=0;Mutate=3;Crossover=3;Interpolate=3;Extrapolate=3;MuSpherical=3;MuOne=3;Extreme=1;LocalGrad=3;TopoSmooth=1;CellDouble=1;CellDelete=1;CellCommute=1;'

# arm NAME RATIOS OFFSET: runs the arm in a fresh folder and prints its figures.
arm() {
    local dir="$top/$1-$3"
    mkdir -p "$dir/lattices"
    cp "$root/examples/trakona/lattices/$lattice.txt" "$dir/lattices/"
    ln -s "$bin" "$dir/trakona"
    printf '%s\n' 'Auto-send results ([Y]es, [N]o): N' 'Sleep on battery power: N' \
        'Priority for background running ([N]ormal, [L]ow, [B]ackground): N' \
        'Rechecks for best-so-far results (min. 5): 5' "TrialType ratios: $2" >"$dir/config.txt"
    for i in $(seq "$runs"); do
        (cd "$dir" && TRAKONA_TEST_SEED=$((i + 100000 * $3)) ./trakona -c -once "$lattice" </dev/null >/dev/null 2>&1)
    done
    awk -v name="$1" -v seed="$3" '
        { sub(/\r$/, "") }
        /^[A-Za-z0-9#=;]+;$/ { genome = $0; next }
        genome != "" {
            score = $1 + 0; runs = 0
            if (match(genome, /#runs=[0-9]+;/)) runs = substr(genome, RSTART + 6, RLENGTH - 7) + 0
            if (runs >= 5 && (rechecked == "" || score > rechecked)) rechecked = score
            if (best == "" || score > best) best = score
            design = genome; gsub(/#[a-z]+=[0-9]+;/, "", design); designs[design] = 1
            n++; genome = ""
        }
        END {
            d = 0; for (k in designs) d++
            printf "%-10s seed offset %d: best rechecked %6.2f  best single %6.2f  (%d results, %d designs)\n",
                   name, seed, rechecked == "" ? -99 : rechecked, best, n, d
        }' "$dir/results.dat"
}

echo "$lattice, $runs runs per arm"
for r in $(seq 0 $((repeats - 1))); do
    arm optimiser "$ratios_default" "$r" >"$top/optimiser-$r.out" &
    arm random "$ratios_random" "$r" >"$top/random-$r.out" &
done
wait
for r in $(seq 0 $((repeats - 1))); do cat "$top/optimiser-$r.out" "$top/random-$r.out"; done
