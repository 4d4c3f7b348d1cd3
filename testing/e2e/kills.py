"""The program's writes to its database file and journal, watched and cut from outside with strace.

A save is first watched whole: strace attaches to the running program, traces only the write calls
that reach the two files, and lists them in order. A later save of the same kind is then killed at a
chosen one of those writes: strace counts each write call per kind (write, pwrite64) and sends
SIGKILL when the chosen call is entered, so the program dies inside its transaction with the writes
before it done and the rest never made.
"""

import os
import re
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

WRITE_CALLS = "write,pwrite64,pwritev,pwritev2"
LINE = re.compile(r"^\d+\s+(\w+)\(\d+<([^>]*)>")


@dataclass(frozen=True)
class Write:
    call: str   # the system call's name
    path: str   # the file it wrote


@dataclass(frozen=True)
class KillPoint:
    index: int  # place among the watched save's writes, from 0
    call: str
    ordinal: int  # the how-manieth call of its kind the kill comes at, from 1
    path: str


class Tracer:
    """strace attached to process `pid`, watching its writes to `paths`; optionally killing it at
    `point`."""

    def __init__(self, pid, paths, point=None):
        self._log = tempfile.NamedTemporaryFile(prefix="writes-", suffix=".txt", delete=False)
        self._log.close()
        command = ["strace", "-p", str(pid), "-f", "-y", "-e", f"trace={WRITE_CALLS}",
                   "-o", self._log.name]
        for path in paths:
            command += ["-P", path]
        if point is not None:
            command += ["-e", f"inject={point.call}:signal=KILL:when={point.ordinal}"]
        self._process = subprocess.Popen(command, stderr=subprocess.PIPE, text=True)
        # strace says on its error stream when it holds every thread of the program.
        deadline = time.monotonic() + 20
        while True:
            line = self._process.stderr.readline()
            if "attached" in line:
                break
            if not line or time.monotonic() > deadline:
                self._process.kill()
                raise RuntimeError(f"strace could not attach to process {pid}: {line.strip()}")

    def stop(self):
        """Detaches (if the program still runs) and returns the writes seen, in order."""
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGINT)
        self._process.wait(timeout=20)
        self._process.stderr.close()
        with open(self._log.name, encoding="utf-8", errors="replace") as log:
            writes = [Write(m.group(1), m.group(2)) for m in map(LINE.match, log) if m]
        os.unlink(self._log.name)
        return writes


def kill_point(writes, index):
    """The kill at the `index`-th of a watched save's writes."""
    chosen = writes[index]
    ordinal = sum(1 for w in writes[:index + 1] if w.call == chosen.call)
    return KillPoint(index, chosen.call, ordinal, chosen.path)


def choose_points(writes, database, count, rng):
    """`count` kill points among a save's writes: the first one always after the database file was
    first written and before the save's last write (the journal's end, which commits it), the
    others anywhere among the writes."""
    first_db = next((i for i, w in enumerate(writes) if w.path == database), None)
    if first_db is None or first_db >= len(writes) - 1:
        raise AssertionError("the watched save never wrote the database file before its end")
    indexes = [rng.randrange(first_db, len(writes) - 1)]
    while len(indexes) < count:
        indexes.append(rng.randrange(0, len(writes)))
    return [kill_point(writes, i) for i in indexes]
