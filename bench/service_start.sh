#!/usr/bin/env bash
# The server's start and stop as a systemd service sees them, with the bulk-load benchmark's saved
# database: builds the server and bench_bulk_load (optimised), lets bench_bulk_load write, save and
# reload the Star Schema Benchmark's fact table in a temporary run directory as bench/bulk_load.sh
# does, then starts the server on that directory as "SERVICE=Bench" with NOTIFY_SOCKET on a datagram
# socket of this script, several times. Each run times exec to READY=1 (and to the port answering),
# then SIGTERM to STOPPING=1 and to the exit; the server's own "Server Milliseconds" of the start (the
# listen and the loading of the database) comes from its System log. One more run under strace
# measures how long after the last read of a database file READY=1 is sent: an upper bound of the
# time from the last database loaded to READY=1, whose goal is 50 ms.
#
#   bench/service_start.sh [scale factor, default 1] [runs, default 5]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build. Exits with 1
# when a run fails (no READY=1, no STOPPING=1, or an exit code other than 0).
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-5}"
build="${BUILD:-build/bench-release}"

bash scripts/setup strace
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer bench_bulk_load >/dev/null

work=$(mktemp -d /tmp/molvex-service.XXXXXX)
server_port=18730
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The saved database, made as bench/bulk_load.sh makes it.
server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="bulk-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogError=.*/LogError=False/' \
    "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Bulk" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done
"$build/bench/bench_bulk_load" --sf="$sf" --port="$server_port" --pid="$server_pid" --csv="$work/csv" \
    --results="$work/bulk.txt" >/dev/null
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=
rm -rf "$work/csv"
records=$(awk -F= '$1 == "saved_records" { print $2 }' "$work/bulk.txt")
bytes=$(du -sb "$work/server/Data/Bulk" | cut -f1)

python3 - "$server" "$work/server" "$server_port" "$runs" "$sf" "$records" "$bytes" <<'PYTHON'
import glob, os, re, signal, socket, subprocess, sys, threading, time

server, run_dir, port, runs, sf, records, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6], int(sys.argv[7])
control = os.path.join(run_dir, "Control.txt")
database = os.path.join(run_dir, "Data", "Bulk")
failed = False


def notify_socket(tag):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    name = f"molvex-bench-{os.getpid()}-{tag}"
    sock.bind("\0" + name)
    sock.settimeout(660)
    return sock, "@" + name


def receive_until(sock, what):
    while True:
        message = sock.recv(4096).decode()
        if what in message:
            return time.monotonic(), message


def server_milliseconds():
    text = ""
    for path in sorted(glob.glob(os.path.join(run_dir, "Log", "*"))):
        with open(path, errors="replace") as file:
            text += file.read()
    found = re.findall(r"Server Milliseconds=(\d+)", text)
    return int(found[-1]) if found else float("nan")


rows = []
for run in range(runs):
    sock, name = notify_socket(run)
    listening = [None]
    started = time.monotonic()
    process = subprocess.Popen([server, "CONTROLFILE=" + control, "SERVICE=Bench"],
                               env=dict(os.environ, NOTIFY_SOCKET=name), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

    def poll():
        while listening[0] is None and process.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.05).close()
                listening[0] = time.monotonic()
            except OSError:
                time.sleep(0.001)

    poller = threading.Thread(target=poll)
    poller.start()
    try:
        ready, status = receive_until(sock, "READY=1")
    except socket.timeout:
        failed = True
        process.kill()
        process.wait()
        break
    poller.join()
    start_ms = server_milliseconds()
    term = time.monotonic()
    process.send_signal(signal.SIGTERM)
    stopping, _ = receive_until(sock, "STOPPING=1")
    code = process.wait()
    ended = time.monotonic()
    sock.close()
    if code != 0 or "START SERVER: OK" not in status:
        failed = True
    rows.append((ready - started, (listening[0] or ready) - started, start_ms / 1000, stopping - term, ended - term))

# The traced run: the last read of a file of the database against the message READY=1.
sock, name = notify_socket("traced")
trace = os.path.join(run_dir, "trace.txt")
process = subprocess.Popen(["strace", "-f", "-ttt", "-s", "64", "-e", "trace=openat,read,pread64,close,sendmsg", "-o", trace,
                            server, "CONTROLFILE=" + control, "SERVICE=Bench"],
                           env=dict(os.environ, NOTIFY_SOCKET=name), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
receive_until(sock, "READY=1")
# strace itself does not end on SIGTERM: the signal goes to the server it started.
with open(f"/proc/{process.pid}/task/{process.pid}/children") as children:
    os.kill(int(children.read().split()[0]), signal.SIGTERM)
process.wait()
sock.close()
descriptors, last_read, ready_at = {}, None, None
with open(trace, errors="replace") as file:
    for line in file:
        match = re.match(r"(\d+)\s+([\d.]+)\s+(.*)", line)
        if not match:
            continue
        pid, at, call = match.group(1), float(match.group(2)), match.group(3)
        opened = re.match(r'openat\([^,]+, "([^"]+)".*= (\d+)$', call)
        if opened and opened.group(1).startswith(database):
            descriptors[(pid, opened.group(2))] = True
        used = re.match(r"(read|pread64|close)\((\d+)", call)
        if used and descriptors.get((pid, used.group(2))):
            last_read = at
            if used.group(1) == "close":
                descriptors.pop((pid, used.group(2)), None)
        if call.startswith("sendmsg(") and "READY=1" in call and ready_at is None:
            ready_at = at
gap_ms = (ready_at - last_read) * 1000 if ready_at is not None and last_read is not None else float("nan")

print()
print(f"Service start and stop with the bulk-load database: scale factor {sf}, {records} records, "
      f"{size / 1e6:.0f} MB on disk; {len(rows)} runs")
print(f"{'run':>4} {'exec->READY s':>14} {'exec->listen s':>15} {'server start s':>15} "
      f"{'SIGTERM->STOPPING ms':>21} {'SIGTERM->exit s':>16}")
for number, (ready, listen, start, stopping, ended) in enumerate(rows, 1):
    print(f"{number:>4} {ready:>14.3f} {listen:>15.3f} {start:>15.3f} {stopping * 1000:>21.1f} {ended:>16.3f}")
if rows:
    best = [min(column) for column in zip(*rows)]
    print(f"{'best':>4} {best[0]:>14.3f} {best[1]:>15.3f} {best[2]:>15.3f} {best[3] * 1000:>21.1f} {best[4]:>16.3f}")
print(f"READY=1 after the last read of a database file (traced run, an upper bound): {gap_ms:.1f} ms; "
      f"goal within 50 ms: {'met' if gap_ms <= 50 else 'MISSED'}")
sys.exit(1 if failed or not rows else 0)
PYTHON
