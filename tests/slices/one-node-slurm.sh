#!/usr/bin/env bash
# A one-node Slurm cluster in a folder of its own, for the tests: munged, slurmctld and slurmd
# (Debian's munge and slurm-wlm) on free ports, everything under DIR.
#
#   one-node-slurm.sh start DIR   prints "ready" (then SLURM_CONF=DIR/slurm.conf reaches it), or
#                                 "skip: REASON" and status 3 where it cannot start
#   one-node-slurm.sh stop DIR    ends every daemon it started (by the pids it wrote)
set -u
what="${1:-}" dir="${2:-}"
[ -n "$dir" ] || { echo "usage: one-node-slurm.sh start|stop DIR" >&2; exit 2; }

stop() {
    for pidfile in "$dir"/slurmd.pid "$dir"/slurmctld.pid "$dir"/munged.pid; do
        [ -s "$pidfile" ] && kill "$(cat "$pidfile")" 2> /dev/null
    done
    sleep 0.5
    for pidfile in "$dir"/slurmd.pid "$dir"/slurmctld.pid "$dir"/munged.pid; do
        [ -s "$pidfile" ] && kill -9 "$(cat "$pidfile")" 2> /dev/null
        rm -f "$pidfile"
    done
    return 0
}
skip() {
    echo "skip: $*"
    stop
    exit 3
}
if [ "$what" = stop ]; then stop; exit 0; fi

for tool in munged slurmctld slurmd sbatch squeue; do
    command -v "$tool" > /dev/null || [ -x "/usr/sbin/$tool" ] || skip "$tool is not installed"
done
[ "$(id -u)" = 0 ] || skip "the daemons run as root here (SlurmUser=root); this is not root"
export PATH="$PATH:/usr/sbin"
mkdir -p "$dir/state" "$dir/spool" || skip "cannot write $dir"
chmod 700 "$dir"

# munge: a key of our own, its socket in the folder.
head -c 1024 /dev/urandom > "$dir/munge.key" && chmod 400 "$dir/munge.key"
munged -f --socket="$dir/munge.socket" --key-file="$dir/munge.key" --pid-file="$dir/munged.pid" \
    --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" 2> "$dir/munged.err" ||
    skip "munged did not start: $(head -c 300 "$dir/munged.err")"

# Two free ports, and the machine's own CPUs and memory.
free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 20000))
        ss -ltnH "sport = :$port" 2> /dev/null | grep -q . || { echo "$port"; return; }
    done
    echo 0
}
ctld_port=$(free_port) node_port=$(free_port)
[ "$node_port" != "$ctld_port" ] || node_port=$((ctld_port + 1))
node=$(slurmd -C 2> /dev/null | head -1 | sed -e 's/^NodeName=[^ ]*/NodeName=localhost NodeAddr=127.0.0.1/')
[ -n "$node" ] || skip "slurmd -C does not describe this machine"

cat > "$dir/slurm.conf" <<CONF
ClusterName=lumotest
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
SlurmctldTimeout=30
SlurmdTimeout=30
$node State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -f "$dir/slurm.conf" -i > "$dir/slurmctld.out" 2>&1 || skip "slurmctld did not start: $(tail -c 300 "$dir/slurmctld.log" 2> /dev/null)"
slurmd -f "$dir/slurm.conf" -N localhost > "$dir/slurmd.out" 2>&1 || skip "slurmd did not start: $(tail -c 300 "$dir/slurmd.log" 2> /dev/null)"
# The node idle, within 30 s.
for _ in $(seq 1 60); do
    state=$(sinfo -h -n localhost -o %t 2> /dev/null | head -1)
    case "$state" in idle*) echo ready; exit 0 ;; esac
    sleep 0.5
done
skip "the node did not come up (state '${state:-none}'): $(tail -c 300 "$dir/slurmctld.log" 2> /dev/null)"
