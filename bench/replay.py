#!/usr/bin/env python3
"""The client of bench/replay.sh: drives a started server over HTTP (keep-alive, one connection).

  replay.py rows PORT DATABASE PASSWORD CALLS RESULTS   the replay of CALLS "Set Record" calls
  replay.py files PORT DATABASE PASSWORD COUNT RESULTS  save and reload of COUNT stored commands

Writes key=value lines to RESULTS; exits with 1 when an answer is not the one expected.
"""
import http.client
import json
import sys
import time


class Client:
    def __init__(self, port):
        self.port = port
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=3600)
        self.uid = ""

    def ask(self, command, body="", expect_ok=True):
        # The session goes in the header: a body without one is held to the small anonymous limit.
        headers = {"Content-Type": "text/plain"}
        if self.uid:
            headers["Authorization"] = "Uid " + self.uid
        self.connection.request("POST", "/api/" + command.replace(" ", "%20"), body=body.encode("utf-8"),
                                headers=headers)
        response = self.connection.getresponse()
        answer = response.read().decode("utf-8")
        if expect_ok and response.status != 200:
            sys.exit(f"{command}: {response.status} {answer[:500]}")
        return json.loads(answer) if answer else {}

    def connect(self, database, password):
        self.uid = ""
        answer = self.ask("Connect", f"Database={database}\nUser=Admin\nPassword={password}")
        self.uid = answer["result"]["records"][0][1]


def best(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def rows(port, database, password, calls, results):
    client = Client(port)
    client.connect(database, password)
    d1, d2 = 1000, calls // 1000
    client.ask("Create Dimension", "Dimension=D1")
    client.ask("Create Items", "Dimension=D1\nItem=" + ",".join(f"a{i}" for i in range(d1)))
    client.ask("Create Dimension", "Dimension=D2")
    client.ask("Create Items", "Dimension=D2\nItem=" + ",".join(f"b{j}" for j in range(d2)))
    client.ask("Create Table", "Table=T\nDimension=D1,D2\nDouble=Amount")
    client.ask("Create Command", "Command=Fill")
    text = []
    for i in range(d1):
        for j in range(d2):
            text += ["Text=Set Record", "Text=Table=T", f"Text=Item=[D1].[a{i}],[D2].[b{j}]",
                     f"Text=Value=[Amount].[{(i * 7 + j) % 1000 / 4}]", "Text=--"]
    client.ask("Set Command", "Command=Fill\n" + "\n".join(text))

    # The same call sent as a request of its own, and replayed: best of three each, alternating.
    single = "Table=T\nItem=[D1].[a0],[D2].[b0]\nValue=[Amount].[0]"
    singles = 2000
    replay_times, single_times = [], []
    for _ in range(3):
        replay_times.append(best(1, lambda: client.ask("Run Command", "Command=Fill")))
        single_times.append(best(1, lambda: [client.ask("Set Record", single) for _ in range(singles)]))
    answer = client.ask("Show Records", "Table=T\nMaxRecords=0")
    records = answer["result"]["records"]
    with open(results, "w") as out:
        out.write(f"calls={d1 * d2}\nrecords={len(records)}\nsum={sum(r[-1] for r in records)!r}\n")
        out.write(f"replay_seconds={min(replay_times)}\nsingle_seconds={min(single_times) / singles}\n")


def files(port, database, password, count, results):
    client = Client(port)
    client.connect(database, password)

    # The first save after the objects were made writes every file; the saves after it, with
    # nothing changed, find every file already holding its bytes and keep it.
    def save_and_load():
        first = best(1, lambda: client.ask("Save Database"))
        saves, loads = [], []
        for _ in range(3):
            loads.append(best(1, lambda: client.ask("Reload Database")))
            client.connect(database, password)
            saves.append(best(1, lambda: client.ask("Save Database")))
        return first, min(saves), min(loads)

    # What the database costs without stored commands (its calendar dimensions, its control file).
    empty_first, empty_save, empty_load = save_and_load()
    # The commands are made by a replay, which is the fast way in.
    client.ask("Create Command", "Command=Make")
    text = []
    for n in range(count):
        text += ["Text=Create Command", f"Text=Command=C{n}", f"Text=Caption1=Stored {n}", "Text=--",
                 "Text=Set Command", f"Text=Command=C{n}", "Text=Text=Show Dimensions", "Text=Text=--",
                 "Text=Text=Show Tables", "Text=--"]
    client.ask("Set Command", "Command=Make\n" + "\n".join(text))
    client.ask("Run Command", "Command=Make")
    client.ask("Delete Command", "Command=Make")
    first, save, load = save_and_load()
    shown = client.ask("Show Commands", "MaxRecords=0")["result"]["records"]
    lines = sum(r[-1] for r in shown)
    with open(results, "w") as out:
        out.write(f"objects={len(shown)}\nlines={lines}\n")
        out.write(f"first_save_seconds={first}\nsave_seconds={save}\nload_seconds={load}\n")
        out.write(f"empty_first_save_seconds={empty_first}\nempty_save_seconds={empty_save}\n")
        out.write(f"empty_load_seconds={empty_load}\n")


if __name__ == "__main__":
    mode, port, database, password, count, results = sys.argv[1:7]
    (rows if mode == "rows" else files)(int(port), database, password, int(count), results)
