"""Orca's debug log for scripts/screen-reader-road, written out line by line as Orca writes it.

    debug_log.py LOG NAMEFILE

Orca opens its --debug-file with Python's default buffering: a file is written in blocks of some
8 KiB, so that the last lines of what Orca said wait in its buffer until more come, and are lost
where Orca ends without flushing it; a terminal is written line by line. This makes a
pseudo-terminal, writes the name of its terminal side to NAMEFILE (for --debug-file) and copies
all that is written there to LOG as it comes, so that the road can read what Orca has said while
Orca runs. It holds the terminal side open itself, so that reading never fails for want of a
writer before Orca opens it or after Orca has gone. On SIGTERM it copies what is still waiting
and ends.
"""
import os
import select
import signal
import sys
import tty

log_path, name_path = sys.argv[1], sys.argv[2]

master, terminal = os.openpty()
# The lines as written: no carriage return put before each newline.
tty.setraw(terminal)
log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_APPEND, 0o644)

stopping = False


def stop(_signum, _frame):
    global stopping
    stopping = True


signal.signal(signal.SIGTERM, stop)

# Written whole under another name first: the road reads the name as soon as the file is there.
with open(f"{name_path}.new", "w") as name:
    name.write(os.ttyname(terminal) + "\n")
os.rename(f"{name_path}.new", name_path)

while True:
    ready, _, _ = select.select([master], [], [], 0 if stopping else 0.2)
    if not ready:
        if stopping:
            break
        continue
    try:
        data = os.read(master, 65536)
    except OSError:
        break
    if not data:
        break
    while data:
        data = data[os.write(log, data):]
