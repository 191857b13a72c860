#!/usr/bin/env python3
"""An exercise end to end on the loopback address: a console driven by its script and three trainees
without windows join, start together, take injects to one and to all, and end. Each seat's record,
retold by torvex-run, must give the seat's run exactly (its figures and its map as the console drew
them); the class report lists the three; a connection cut and restored mid-run loses nothing; a
wrong code is refused; a malformed message closes only its own connection; a console that restarts
takes its seats back.

Usage: exercise_run.py PROGRAM_DIR [--keep]"""

import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

CODE = "K7P2QX"
RATIO = "300"  # simulated minutes per wall-clock minute: the paced part of a run takes seconds
LESSON = "01-grass-fire"


class Output:
    """A process's output lines as they come, and waiting for one that matches."""

    def __init__(self, proc, echo_prefix):
        self.lines = []
        self.cond = threading.Condition()
        self.prefix = echo_prefix
        threading.Thread(target=self._read, args=(proc.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()
            sys.stdout.write(self.prefix + line)
            sys.stdout.flush()

    def wait_for(self, pattern, timeout, start=0):
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for line in self.lines[start:]:
                    m = regex.search(line)
                    if m:
                        return m
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no line matching %r within %d s" % (pattern, timeout))
                self.cond.wait(left)

    def all(self, pattern):
        regex = re.compile(pattern)
        with self.cond:
            return [m for m in (regex.search(l) for l in self.lines) if m]


class Proxy:
    """Forwards connections to the console; cut() breaks the ones open now, as a network would."""

    def __init__(self, port):
        self.target = port
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen()
        self.port = self.server.getsockname()[1]
        self.open = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            upstream = socket.create_connection(("127.0.0.1", self.target))
            with self.lock:
                self.open += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except OSError:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        with self.lock:
            for s in self.open:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            self.open = []


def read_png(path):
    """Width, height and rows of RGB triples of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[i] for i in range(stride) if i % bpp < 3))
        prev = line
    return w, h, rows


def raw_connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    return s, s.makefile("rb")


def hello(name, code=CODE):
    return (json.dumps({"v": 1, "type": "hello", "code": code, "name": name, "lesson_digest": None,
                        "last_inject": 0}) + "\n").encode()


def check_retold(check, program, lesson, out, seat_outputs, records, maps, work, names):
    """Each seat's saved record retold by torvex-run ends as the seat reported, with the map the console drew."""
    figures = {m.group(2): m for m in out.all(
        r"seat (\d+) (\S+): thumbnail minute (-?\d+), reported minute (\d+), paint (\d+), state (\w+), "
        r"elapsed (.*?), hectares ([\d.]+), cost (\d+), overruns (\d+)")}
    for name in names:
        m = figures.get(name)
        check(m is not None and m.group(6) == "stopped", "%s's run stopped" % name)
        if m is None:
            continue
        number = int(m.group(1))
        found = [f for f in os.listdir(records) if f.startswith("seat-%02d-" % number)]
        check(len(found) == 1, "%s's record was saved" % name)
        if not found:
            continue
        record = os.path.join(records, found[0])
        png = os.path.join(work, name + "-retold.png")
        retold = subprocess.run([os.path.join(program, "torvex-run"), lesson, "--actions", record, "--json",
                                 "--png", png], capture_output=True, text=True)
        check(retold.returncode == 0, "%s's record retells (%s)" % (name, retold.stderr.strip()[-300:]))
        if retold.returncode != 0:
            continue
        entries = json.load(open(record))["actions"]
        check(any(a.get("what") == "inject" or a.get("do") == "inject" for a in entries),
              "%s's record holds its injects" % name)
        again = json.loads(retold.stdout)
        final = again["final"]
        # The panel's elapsed minute is the fire clock rounded (halves to even, as round() does);
        # its cost is the one the retold run's panel showed.
        ended = (round(final["sim_time"]), final["cost"])
        check(ended == (int(m.group(4)), int(m.group(9))),
              "%s's retold run ends at the minute and cost the seat reported: %s vs %s"
              % (name, ended, (int(m.group(4)), int(m.group(9)))))
        # The seat's own closing line holds the run's end exactly: the fire clock and the cells.
        summary = seat_outputs[name].wait_for(
            r"sim time (\S+) min  cells burned (\d+), burning (\d+)  engine hectares (\S+)", 5)
        mine = (float(summary.group(1)), int(summary.group(2)), int(summary.group(3)), float(summary.group(4)))
        theirs = (final["sim_time"], final["burned_cells"], final["burning_cells"], final["engine_hectares"])
        check(mine == theirs, "%s's retold run ends exactly as the seat's: %s vs %s" % (name, theirs, mine))
        shown = read_png(os.path.join(maps, "seat-%02d.png" % number))
        for what, path in (("the seat's own", os.path.join(work, name + "-seat.png")), ("the retold run's", png)):
            other = read_png(path)
            differ = sum(a != b for ra, rb in zip(shown[2], other[2]) for a, b in zip(ra, rb))
            check(shown[:2] == other[:2] and differ == 0,
                  "%s's map on the console is %s, pixel for pixel (%d bytes differ)" % (name, what, differ))


def main():
    program = os.path.abspath(sys.argv[1])
    keep = "--keep" in sys.argv
    work = tempfile.mkdtemp(prefix="torvex-exercise-")
    lesson = os.path.join(program, "lessons", LESSON + ".fgl")
    plan = os.path.join(os.path.dirname(__file__), "..", "..", "lessons", "actions", LESSON + ".actions.json")
    records, maps, report = (os.path.join(work, n) for n in ("records", "maps", "class.html"))
    procs = []
    seat_outputs = {}
    failures = []

    def check(ok, what):
        print(("ok      " if ok else "FAILED  ") + what, flush=True)
        if not ok:
            failures.append(what)

    steps = "; ".join([
        "wait-seats 3 60", "start", "wait-minute 22 90",
        "inject all wind 25 270", "inject Ana spot 120 88", 'inject Ben failure "Dozer 41" 60',
        # Cy's connection is cut by the test once Cy has taken the wind change; what is sent while
        # it is away must reach it once, when it is back.
        "wait-dropped Cy 60", "inject Cy message While you were away", "inject Cy spot 100 100",
        "wait-seats 3 60", "wait-minute 45 120",
        'inject all message "Radio: report your line"', 'inject Cy failure "Crew 2 - Valley" permanent',
        "wait-minute 60 120", "end", "wait-records 3 120", "figures",
        "save-records " + records, "save-maps " + maps, "save-report " + report, "quit"])
    try:
        console = subprocess.Popen(
            [os.path.join(program, "torvex-instructor"), lesson, "--listen", "127.0.0.1", "--port", "0", "--code",
             CODE, "--ratio", RATIO, "--records", os.path.join(work, "kept"), "--script", steps, "-platform",
             "offscreen"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        procs.append(console)
        out = Output(console, "console| ")
        port = int(out.wait_for(r"Listening on 127\.0\.0\.1:(\d+)", 30).group(1))

        # A wrong code is refused, and the connection closed.
        s, f = raw_connect(port)
        s.sendall(hello("Eve", "WRONG2"))
        answer = json.loads(f.readline())
        check(answer.get("type") == "refuse" and answer.get("reason") == "Wrong code", "a wrong code is refused")
        check(f.readline() == b"", "the refused connection is closed")
        s.close()

        # A joined seat that sends a malformed message is closed; nothing else changes.
        s, f = raw_connect(port)
        s.sendall(hello("Mallory"))
        welcome = json.loads(f.readline())
        check(welcome.get("type") == "welcome" and welcome.get("lesson_digest"), "a right code is welcomed")
        s.sendall(b'{"v":1,"type":"status","state":\n')
        check(f.readline() == b"", "a malformed message closes its connection")
        s.close()
        out.wait_for(r"Closed Mallory \(127\.0\.0\.1:\d+\): ", 10)

        proxy = Proxy(port)
        seat = lambda name, p, extra: subprocess.Popen(
            # Ben types the code in lower case: the case is not part of it. Ana joins through torvex-run
            # --join, which becomes torvex-seat; the others start torvex-seat itself.
            [os.path.join(program, "torvex-run" if name == "Ana" else "torvex-seat"),
             "--join", "127.0.0.1:%d" % p, "--code",
             CODE.lower() if name == "Ben" else CODE, "--name", name,
             "--png", os.path.join(work, name + "-seat.png")] + extra,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        for name, p, extra in (("Ana", port, ["--actions", plan]), ("Ben", port, []),
                               ("Cy", proxy.port, ["--actions", plan])):
            procs.append(seat(name, p, extra))
            seat_outputs[name] = Output(procs[-1], name + "| ")

        out.wait_for(r"Cy: .*wind .* applied at minute", 120)
        # Garbage from a stranger mid-run closes only the stranger.
        s, f = raw_connect(port)
        s.sendall(b"\x00\x01 not a message\n")
        check(f.readline() == b"", "garbage mid-run closes its connection")
        s.close()
        proxy.cut()
        out.wait_for(r"Cy (joined|took over) seat \d+ from .*, returning", 60)

        status = console.wait(timeout=300)
        check(status == 0, "the console's script ran to its end (status %d)" % status)
        for p in procs[1:]:
            try:
                p.wait(timeout=60)
            except subprocess.TimeoutExpired:
                p.kill()

        closed = out.all(r"Closed (\S+)")
        check(len(closed) == 2 and not any(m.group(1) in ("Ana", "Ben", "Cy") for m in closed),
              "only the faulty connections were closed: %s" % [m.group(0) for m in closed])
        # Every inject applied exactly once, the ones sent while Cy was away included.
        applied = [m.group(1, 2) for m in out.all(r"^torvex-instructor: (Ana|Ben|Cy): (.*) applied at minute")]
        for who, count in (("Ana", 4), ("Ben", 4), ("Cy", 6)):
            mine = [what for n, what in applied if n == who]
            check(len(mine) == count and len(set(mine)) == len(mine),
                  "%s took each of its %d injects once: %s" % (who, count, mine))

        check_retold(check, program, lesson, out, seat_outputs, records, maps, work, ("Ana", "Ben", "Cy"))
        page = open(report, encoding="utf-8").read() if os.path.exists(report) else ""
        check(all(n in page for n in ("Ana", "Ben", "Cy")) and "Mallory" not in page,
              "the class report lists the three seats")

        # A console that restarts with the same lesson and code takes its seats back: the seats run
        # on meanwhile, come back with their lesson and last inject, and send their paint from the start.
        records, maps = os.path.join(work, "records-2"), os.path.join(work, "maps-2")
        first = subprocess.Popen(
            [os.path.join(program, "torvex-instructor"), lesson, "--listen", "127.0.0.1", "--port", "0", "--code",
             CODE, "--ratio", RATIO, "--records", os.path.join(work, "kept-2"), "--script",
             "wait-seats 2 60; start; wait-minute 22 90; inject all message Before the restart; wait 600",
             "-platform", "offscreen"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        procs.append(first)
        out = Output(first, "first| ")
        port = int(out.wait_for(r"Listening on 127\.0\.0\.1:(\d+)", 30).group(1))
        for name, extra in (("Dee", ["--actions", plan]), ("Eli", [])):
            procs.append(seat(name, port, extra))
            seat_outputs[name] = Output(procs[-1], name + "| ")
        numbers = {}
        for name in ("Dee", "Eli"):
            out.wait_for(r"%s: .*Before the restart.* applied at minute" % name, 120)
            numbers[name] = out.wait_for(r"%s joined seat (\d+) from" % name, 5).group(1)
        first.kill()
        first.wait()
        second = subprocess.Popen(
            [os.path.join(program, "torvex-instructor"), lesson, "--listen", "127.0.0.1", "--port", str(port),
             "--code", CODE, "--ratio", RATIO, "--records", os.path.join(work, "kept-2"), "--script",
             "wait-seats 2 60; inject all wind 30 200; wait-minute 45 120; end; wait-records 2 120; figures; "
             "save-records %s; save-maps %s; quit" % (records, maps), "-platform", "offscreen"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        procs.append(second)
        out = Output(second, "second| ")
        status = second.wait(timeout=300)
        check(status == 0, "the restarted console's script ran to its end (status %d)" % status)
        for p in procs[-3:-1]:
            try:
                p.wait(timeout=60)
            except subprocess.TimeoutExpired:
                p.kill()
        for name in ("Dee", "Eli"):
            back = out.all(r"%s (joined|took over) seat (\d+) from .*, returning" % name)
            check(bool(back), "%s came back to the new console" % name)
            check(bool(back) and back[0].group(2) == numbers[name],
                  "%s kept seat %s: %s" % (name, numbers[name], back[0].group(0) if back else None))
            mine = [m.group(1) for m in out.all(r"^torvex-instructor: %s: (.*) applied at minute" % name)]
            check(len(mine) == 2, "%s took the new console's two injects, numbered on: %s" % (name, mine))
        check_retold(check, program, lesson, out, seat_outputs, records, maps, work, ("Dee", "Eli"))
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
