"""Waits until Orca has said what a step of scripts/screen-reader-road makes it say, and is done.

    said_wait.py LOG SINCE ORCA_PID FACTOR [TEXT]

LOG is Orca's debug log as Orca writes it (debug_log.py); SINCE the time of day at which the step
began, HH:MM:SS.ffffff, as stamped in steps.log. Waits until Orca has said something stamped at
SINCE or later (with TEXT: an utterance holding TEXT), and then until Orca is done: its log has
stood still for half a second. At debug level ALL Orca logs every event and key it handles, so a
log that stands still is Orca with nothing left to do, where a pause between two utterances is
not: between a box's name and a solve announced after it Orca handles the program's other events,
which on a busy machine takes more than half a second. Should the log never stand still, Orca is
taken to be done once it has said nothing for 2.5 seconds. FACTOR stretches these times and the
bound below, for slower builds and machines.

Exits 0 once Orca is done. After 20 seconds (stretched), or at once when Orca has gone, exits 1
when Orca has said something since SINCE, and 2 when it has said nothing at all: Orca, which at
least echoes every key, has stopped hearing the desktop, and the road ends there (the judge then
reports what Orca did not say, or has a session that was silent from the start run once more).
"""
import re
import sys
import time

log_path, since, orca_pid, factor = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
text = sys.argv[5] if len(sys.argv) > 5 else None

STILL = 0.5 * factor
SILENT = 2.5 * factor
BOUND = 20 * factor
POLL = 0.05

spoken = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)")


def seconds(clock):
    """Seconds since midnight of an HH:MM:SS.ffffff time of day."""
    hours, minutes, rest = clock.split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


def after_since(clock):
    """Whether a time of day is SINCE or later; a step that runs past midnight goes on past it."""
    offset = seconds(clock) - seconds(since)
    return (offset + 43200) % 86400 - 43200 >= 0


def orca_gone():
    # A zombie counts as gone.
    try:
        with open(f"/proc/{orca_pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in "ZX"
    except OSError:
        return True


start = time.monotonic()
give_up = start + BOUND
heard = False
said_any = False
last_change = start  # the keys were sent just before
last_said = start
pending = b""
with open(log_path, "rb") as log:
    while True:
        now = time.monotonic()
        data = log.read()
        if data:
            last_change = now
            lines = (pending + data).split(b"\n")
            pending = lines.pop()
            for line in lines:
                m = spoken.match(line.decode(errors="replace"))
                if m and after_since(m.group(1)):
                    last_said = now
                    said_any = True
                    if text is None or text in m.group(2):
                        heard = True
        elif heard and (now - last_change >= STILL or now - last_said >= SILENT):
            sys.exit(0)
        if now >= give_up or orca_gone():
            sys.exit(1 if said_any else 2)
        time.sleep(POLL)
