#!/usr/bin/env bash
# The script engine's loops beside Lua 5.4 and Python 3, each on one processor core (taskset), the
# two loops of each in turn and every side once per round, best of the rounds:
#   (A) s := s + i * 0.5 for i from 1 to 10,000,000
#   (B) 1,000,000 times n := n + Length(Copy(S, 2, 3)) + Trunc(i / 3)
# Pascal and Basic run in bench_script (compile and run counted); the answers of all four must agree.
# Prints times, the ratios to Lua and Python, and the peak resident memory of each process.
#
#   bench/script_compare.sh [rounds, default 5]
#
# Exits with 1 when an answer differs.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}"

command -v lua5.4 >/dev/null || apt-get install -y lua5.4 >/dev/null
cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build build/bench-release --target bench_script >/dev/null
bench="build/bench-release/bench/bench_script"
core="${MOLVEX_BENCH_CORE:-2}"

python3 - "$bench" "$rounds" "$core" <<'PY'
import subprocess, sys, time

bench, rounds, core = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lua = {
    "A": "local s = 0.0\nfor i = 1, 10000000 do s = s + i * 0.5 end\nprint(string.format('%.15g', s))",
    "B": "local S = 'abcdefgh'\nlocal n = 0\nfor i = 1, 1000000 do\n"
         "  n = n + #string.sub(S, 2, 4) + math.floor(i / 3)\nend\nprint(string.format('%d', n))",
}
py = {
    "A": "s = 0.0\nfor i in range(1, 10000001):\n    s = s + i * 0.5\nprint('%.15g' % s)",
    "B": "S = 'abcdefgh'\nn = 0\nfor i in range(1, 1000001):\n    n = n + len(S[1:4]) + int(i / 3)\nprint(n)",
}

def run(cmd):
    """Wall time (ms), answer and peak resident kilobytes of one process on one core. GNU time
    reads the peak: a child forked from this Python would count its pages too."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M", "taskset", "-c", core] + cmd, capture_output=True, text=True)
    ms = (time.perf_counter() - start) * 1000
    if p.returncode != 0:
        sys.exit("failed: %s: %s" % (cmd, p.stderr))
    return ms, p.stdout.split()[0], int(p.stderr.strip().splitlines()[-1])

sides = {
    "Pascal": lambda c: [bench, "pascal", c],
    "Basic": lambda c: [bench, "basic", c],
    "Lua 5.4": lambda c: ["lua5.4", "-e", lua[c]],
    "Python 3": lambda c: ["python3", "-c", py[c]],
}
best, answers, peak = {}, {}, {}
for r in range(rounds):
    for case in ("A", "B"):
        # The order of the sides turns each round, so no side always runs after the same one.
        names = list(sides)
        names = names[r % len(names):] + names[:r % len(names)]
        for name in names:
            ms, answer, kb = run(sides[name](case))
            key = (name, case)
            best[key] = min(best.get(key, ms), ms)
            answers.setdefault(case, {})[name] = answer
            peak[key] = max(peak.get(key, 0), kb)

ok = True
for case in ("A", "B"):
    if len(set(answers[case].values())) != 1:
        ok = False
        print("case %s: answers differ: %s" % (case, answers[case]))
print("%-8s %-4s %10s %8s %10s %10s  %s" % ("side", "loop", "best ms", "peak MB", "x Lua", "x Python", "answer"))
for case in ("A", "B"):
    for name in sides:
        key = (name, case)
        print("%-8s %-4s %10.1f %8.1f %10.2f %10.2f  %s" % (
            name, case, best[key], peak[key] / 1024, best[key] / best[("Lua 5.4", case)],
            best[key] / best[("Python 3", case)], answers[case][name]))
print("goals: A <= 3 x Lua and below Python; B <= 2 x Lua")
sys.exit(0 if ok else 1)
PY
