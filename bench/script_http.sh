#!/usr/bin/env bash
# Scripts over HTTP: (C) "Run Script" of an empty script against "Show Script" of it, 16 keep-alive
# connections with wrk for 10 s each (goal: at least 0.8 times Show Script's requests per second);
# (D) a script calling "Set Record" through Command1.Run 100,000 times (goal: at least 100,000 calls
# per second), the records counted and summed afterwards. Logging off; reports the server's peak
# resident memory. Exits with 1 when a check fails.
#
#   bench/script_http.sh [calls, default 100000 (a multiple of 1000)]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
calls="${1:-100000}"
build="${BUILD:-build/bench-release}"
dpkg -s wrk >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wrk >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer >/dev/null

work=$(mktemp -d /tmp/molvex-script-http.XXXXXX)
server_port=18760
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="script-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" \
    -e 's/^Log\(System\|Error\|Read\|Write\|Connect\)=.*/Log\1=False/' "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Scripts" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done

status=0
python3 bench/script_http.py prepare "$server_port" Scripts "$MOLVEX_ADMIN_PASSWORD" "$work/uid" || status=1
uid=$(cat "$work/uid")
rate() {  # command body -> requests per second, best of three 10-second runs
    cat >"$work/post.lua" <<LUA
wrk.method = "POST"
wrk.body = "$2"
wrk.headers["Content-Type"] = "text/plain"
wrk.headers["Authorization"] = "Uid $uid"
LUA
    local best=0
    for _ in 1 2 3; do
        local r
        r=$(wrk -t4 -c16 -d10s -s "$work/post.lua" "http://127.0.0.1:$server_port/api/$1" |
            awk '/Requests\/sec/ {print $2} /Non-2xx/ {print "bad"}')
        case "$r" in *bad*) echo "$1 answered errors" >&2; status=1 ;; esac
        r=${r%%$'\n'*}
        best=$(python3 -c "print(max($best, $r))")
    done
    echo "$best"
}
show_rate=$(rate "Show%20Script" "Script=Empty")
run_rate=$(rate "Run%20Script" "Script=Empty")
python3 bench/script_http.py calls "$server_port" Scripts "$MOLVEX_ADMIN_PASSWORD" "$calls" "$work/calls.txt" || status=1
peak=$(awk '/VmHWM/ {print $2}' "/proc/$server_pid/status")
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=
[ -f "$work/calls.txt" ] || exit 1

python3 - "$work/calls.txt" "$show_rate" "$run_rate" "$peak" <<'PY' || status=1
import sys
values = dict(line.strip().split("=", 1) for line in open(sys.argv[1]) if "=" in line)
show, run, peak = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
calls, seconds = int(values["calls"]), float(values["seconds"])
ok = (int(values["ran"]) == calls and int(values["records"]) == calls
      and float(values["sum"]) == float(values["expected_sum"]))
print("Scripts over HTTP, 16 keep-alive connections (wrk, best of three 10 s runs)")
print(f"  Show Script (empty script)   {show:12.0f} requests/s")
print(f"  Run Script (empty script)    {run:12.0f} requests/s   ratio {run / show:.2f}   goal >= 0.8: {'met' if run / show >= 0.8 else 'MISSED'}")
print(f"{calls} Command1.Run of Set Record in one run: {seconds:.3f} s, {calls / seconds:.0f} calls/s   "
      f"goal >= 100,000 calls/s: {'met' if calls / seconds >= 100000 else 'MISSED'}")
print(f"  records {values['records']}, sum {values['sum']} (expected {values['expected_sum']}): {'equal' if ok else 'DIFFERENT'}")
print(f"server peak resident memory (VmHWM): {peak / 1024:.0f} MB")
sys.exit(0 if ok else 1)
PY
exit "$status"
