#!/usr/bin/env bash
# Draws a capture in N slices at once and joins them: on a Slurm cluster (sbatch on the PATH) as
# one job array of N tasks and a join that waits for all of them, else as local processes, at
# most one per core. Run it in the show's folder, which every node must see (a shared folder):
#
#   bash scripts/capture-farm.sh [--lumo PATH] --parts N --out FILE [--local] -- CAPTURE-OPTIONS…
#
# The slices are lossless (.mkv, or .png when FILE is a picture sequence), written into
# FILE's folder under FILE.slices/, kept after the join. Ends with the join's status.
set -euo pipefail

usage() {
    echo "usage: capture-farm.sh [--lumo PATH] --parts N --out FILE [--local] -- CAPTURE-OPTIONS..." >&2
    exit 2
}

lumo="" parts="" out="" local_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --lumo) lumo="${2:-}"; shift 2 || usage ;;
        --parts) parts="${2:-}"; shift 2 || usage ;;
        --out) out="${2:-}"; shift 2 || usage ;;
        --local) local_only=1; shift ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[[ "$parts" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "capture-farm: --parts takes 1 to 9999" >&2; exit 2; }
[ -n "$out" ] || usage
show="$PWD"
# The lumo beside the show (a staged show folder), else the release build's.
if [ -z "$lumo" ]; then
    lumo="$show/lumo"
    [ -x "$lumo" ] || lumo="$(cd "$(dirname "$0")/.." && pwd)/build/release/show/lumo"
fi
[ -x "$lumo" ] || { echo "capture-farm: no lumo at $lumo (give --lumo PATH)" >&2; exit 2; }
lumo="$(cd "$(dirname "$lumo")" && pwd)/$(basename "$lumo")"
case "$out" in /*) ;; *) out="$show/$out" ;; esac

kind=mkv
case "$out" in *.png|*.PNG) kind=png ;; esac
slices="$out.slices"
mkdir -p "$slices"
rm -f "$slices"/part-*.status "$slices"/join.status "$slices"/join.log

# Every value a job needs, written as bash words (printf %q): a folder, --out or --lumo with
# spaces, quotes, $(…), ; or newlines stays data on every node. The jobs' own lines are fixed text.
job_values() {
    printf 'show=%q lumo=%q out=%q slices=%q parts=%q kind=%q\n' "$show" "$lumo" "$out" "$slices" "$parts" "$kind"
    printf 'options=('
    [ $# -gt 0 ] && printf ' %q' "$@"
    printf ' )\n'
}
# One slice (its number from the command line or Slurm's array): its log, and its time and status
# into part-K.status ("STATUS SECONDS").
{
    echo '#!/usr/bin/env bash'
    job_values "$@"
    cat <<'SLICE'
k="${1:-${SLURM_ARRAY_TASK_ID:?}}"
exec > "$slices/part-$k.log" 2>&1
cd "$show" || exit 1
start=$(date +%s.%N)
status=0
env -u DISPLAY "$lumo" "${options[@]}" --part "$k/$parts" --capture "$slices/part-$k.$kind" || status=$?
awk -v s="$status" -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%d %.1f\n", s, b - a }' > "$slices/part-$k.status"
exit $status
SLICE
} > "$slices/slice.sh"
# The join, in order; its log, and its status into join.status.
{
    echo '#!/usr/bin/env bash'
    job_values "$@"
    cat <<'JOIN'
exec >> "$slices/join.log" 2>&1
pieces=()
for k in $(seq 1 "$parts"); do pieces+=("$slices/part-$k.$kind"); done
status=0
"$lumo" --join "$out" "${pieces[@]}" || status=$?
echo "$status" > "$slices/join.status"
exit $status
JOIN
} > "$slices/join.sh"
chmod +x "$slices/slice.sh" "$slices/join.sh"

started=$(date +%s)
if [ "$local_only" = 0 ] && command -v sbatch > /dev/null; then
    # The jobs write their own logs: Slurm would read a % in the folder's name as a pattern.
    array=$(sbatch --parsable --job-name=lumo-slices --array="1-$parts" --output=/dev/null \
        --chdir="$show" "$slices/slice.sh")
    array="${array%%;*}"
    join=$(sbatch --parsable --job-name=lumo-join --dependency="afterok:$array" --output=/dev/null \
        --chdir="$show" "$slices/join.sh")
    join="${join%%;*}"
    echo "capture-farm: slices are job array $array, the join job $join"
    # Waits for the join's status, or for a failed slice (the join then never runs).
    poll="${FARM_POLL_SECONDS:-5}"
    while [ ! -s "$slices/join.status" ]; do
        if grep -qv '^0 ' "$slices"/part-*.status 2> /dev/null; then
            scancel "$join" 2> /dev/null || true
            break
        fi
        sleep "$poll"
    done
else
    cores=$(nproc)
    seq 1 "$parts" | xargs -P "$cores" -n 1 "$slices/slice.sh" || true
    if ! grep -qv '^0 ' "$slices"/part-*.status 2> /dev/null; then
        "$slices/join.sh" || true
    fi
fi

for k in $(seq 1 "$parts"); do
    if [ -s "$slices/part-$k.status" ]; then
        read -r status seconds < "$slices/part-$k.status"
        echo "capture-farm: slice $k/$parts: ${seconds} s (status $status)"
    else
        echo "capture-farm: slice $k/$parts: did not run"
    fi
done
status=$(cat "$slices/join.status" 2> /dev/null || echo 1)
if [ "$status" = 0 ]; then
    echo "capture-farm: joined into $out in $(( $(date +%s) - started )) s (slices in $slices)"
else
    echo "capture-farm: the join failed (status $status); see $slices/*.log" >&2
fi
exit "$status"
