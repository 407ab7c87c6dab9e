#!/usr/bin/env bash
# A capture cut in slices on this machine: N = 1, 2 and 4 slices at once (scripts/capture-farm.sh
# --local, at most one per core), each slice's time, the join's, and a projection for M machines
# from them; the join's cost against the capture's.
#
#   bash bench/split_capture.sh [SHOW-FOLDER] [CAPTURE-OPTIONS…]
#   (default: build/release/show, --lang en --fps 30 --size 800x600 --from 30 --to 40)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
show="${1:-$here/build/release/show}"
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(--lang en --fps 30 --size 800x600 --from 30 --to 40)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$show"
export DEMO_DIALOGS=stderr SDL_AUDIODRIVER=dummy

echo "show: $show; capture: ${options[*]}; $(nproc) cores"
# A slice of one frame from the middle: what every slice but the first pays besides its own frames
# (start-up, loading, the frames drawn before it, twice where a layer's memory is checked). The
# capture's frame count comes from the refusal of too many slices.
frames=$(env -u DISPLAY ./lumo "${options[@]}" --part 1/9999 --capture "$work/probe.mkv" 2>&1 |
    sed -n 's/.*cannot cut \([0-9]*\) frames.*/\1/p' || true)
[ -n "$frames" ] || frames=9999
start=$(date +%s.%N)
env -u DISPLAY ./lumo "${options[@]}" --part "$(( (frames + 1) / 2 ))/$frames" --capture "$work/one.mkv" 2> "$work/one.txt"
fixed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

declare -A slice_time join_time wall
for n in 1 2 4; do
    start=$(date +%s.%N)
    bash "$here/scripts/capture-farm.sh" --lumo ./lumo --parts "$n" --out "$work/n$n.mkv" --local -- "${options[@]}" \
        > "$work/n$n.txt" 2>&1
    wall[$n]=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    slice_time[$n]=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m }' "$work/n$n.mkv.slices"/part-*.status)
    join_time[$n]=$(grep -o 'in [0-9.]* s$' "$work/n$n.mkv.slices/join.log" | awk '{ print $2 }')
    echo "N=$n: ${wall[$n]} s in all, the longest slice ${slice_time[$n]} s, the join ${join_time[$n]} s"
done
echo "a slice's fixed cost (start-up, loading, the frames drawn before it): $fixed s"
echo "the join (packets copied) against the capture in one process: ${join_time[1]} s against ${slice_time[1]} s"
# M machines, one slice each: the fixed cost, the M-th of the drawing, then the join.
for m in 1 2 4 8 16 32 64; do
    awk -v m="$m" -v t="${slice_time[1]}" -v f="$fixed" -v j="${join_time[1]}" -v frames="$frames" 'BEGIN {
        draw = t - f; if (draw < 0) draw = 0
        total = f + draw / m + j
        printf "projected on %2d machines: %7.1f s (%.1fx; %s frames)\n", m, total, t / total, frames }'
done
