#!/bin/sh
# The fault soak on seeds FIRST..LAST, each run ROUNDS times, JOBS runs at
# a time, ten minutes of device time each; one report per run in OUT, and
# a line per run that says whether every goal held.
#
#   bench/soak_rounds.sh [BUILD] [FIRST] [LAST] [ROUNDS] [JOBS] [OUT]
set -eu
build=${1:-build}
first=${2:-1}
last=${3:-10}
rounds=${4:-3}
jobs=${5:-4}
out=${6:-$build/soak-rounds}
soak=$build/bench/fault_soak
[ -x "$soak" ] || { echo "no $soak: build the benchmarks first" >&2; exit 2; }
mkdir -p "$out"
runs=""
for seed in $(seq "$first" "$last"); do
    for round in $(seq 1 "$rounds"); do
        runs="$runs $seed:$round"
    done
done
# Each run in its own process: one seed's runs share nothing.
printf '%s\n' $runs | xargs -P "$jobs" -I{} sh -c '
    seed=${1%%:*}; round=${1##*:}
    "$2" --seed "$seed" --quiet --transcript "$3/transcript-$seed-$round-" > "$3/report-$seed-$round.txt" 2>/dev/null
    echo "seed $seed round $round: exit $?"' _ {} "$soak" "$out"
echo
held=0; missed=0
for f in "$out"/report-*.txt; do
    if grep -q "every goal held" "$f"; then held=$((held + 1)); else missed=$((missed + 1)); echo "$f:"; grep "MISSED" "$f"; fi
done
echo "$held runs held every goal, $missed missed one or more"
[ "$missed" -eq 0 ]
