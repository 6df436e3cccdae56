#!/usr/bin/env python3
"""The client of bench/script_http.sh: drives a started server over HTTP (keep-alive).

  script_http.py calls PORT DATABASE PASSWORD CALLS RESULTS   a script's CALLS Command1.Run of "Set Record"
  script_http.py prepare PORT DATABASE PASSWORD UIDFILE        the scripts Empty and the session for wrk

Writes key=value lines to RESULTS; exits with 1 when an answer is not the one expected.
"""
import sys
import time

from replay import Client, best


def calls(port, database, password, count, results):
    client = Client(port)
    client.connect(database, password)
    d1, d2 = 1000, count // 1000
    client.ask("Create Dimension", "Dimension=D1")
    client.ask("Create Items", "Dimension=D1\nItem=" + ",".join(f"a{i}" for i in range(d1)))
    client.ask("Create Dimension", "Dimension=D2")
    client.ask("Create Items", "Dimension=D2\nItem=" + ",".join(f"b{j}" for j in range(d2)))
    client.ask("Create Table", "Table=T\nDimension=D1,D2\nDouble=Amount")
    client.ask("Create Script", "Script=Fill\nLanguage=Pascal\nDouble=Calls")
    text = [
        "var i, j, n: Integer;",
        "begin",
        f"  for i := 0 to {d1 - 1} do",
        f"    for j := 0 to {d2 - 1} do begin",
        "      if not Command1.Run('Set Record' + #13#10 + 'Table=T' + #13#10 + 'Item=[D1].[a' + IntToStr(i) +",
        "          '],[D2].[b' + IntToStr(j) + ']' + #13#10 + 'Value=[Amount].[' + IntToStr((i * 7 + j) mod 1000) + ']') then",
        "        RaiseError(Command1.Output);",
        "      n := n + 1;",
        "    end;",
        "  AddOutput;",
        "  SetOutput('Calls', n);",
        "end.",
    ]
    client.ask("Set Script", "Script=Fill\n" + "\n".join("Text=" + line for line in text))
    answers = []
    seconds = best(3, lambda: answers.append(client.ask("Run Script", "Script=Fill")))
    ran = answers[-1]["result"]["records"][0][0]
    shown = client.ask("Show Records", "Table=T\nMaxRecords=0")["result"]["records"]
    expected = sum((i * 7 + j) % 1000 for i in range(d1) for j in range(d2))
    with open(results, "w") as out:
        out.write(f"calls={d1 * d2}\nran={ran:.0f}\nrecords={len(shown)}\nsum={sum(r[-1] for r in shown)!r}\n")
        out.write(f"expected_sum={expected}\nseconds={seconds}\n")


def prepare(port, database, password, uid_file):
    client = Client(port)
    client.connect(database, password)
    client.ask("Create Script", "Script=Empty\nLanguage=Pascal")
    with open(uid_file, "w") as out:
        out.write(client.uid)


if __name__ == "__main__":
    mode, port, database, password, count_or_file = sys.argv[1:6]
    if mode == "calls":
        calls(int(port), database, password, int(count_or_file), sys.argv[6])
    else:
        prepare(int(port), database, password, count_or_file)
