"""What Orca said after each key of the screen-reader road, judged against what it must say.

    judge.py WORK

WORK is the session's folder (scripts/screen-reader-road): steps.log, the time of day of each
key and its label, and orca.log, Orca's debug log. Prints what Orca said after each key; exits 0
when it said what it must, 1 when it did not, 3 when it said nothing at all or wrote no log.
"""
import re
import sys

work = sys.argv[1]


def seconds(clock):
    """Seconds since midnight of an HH:MM:SS.ffffff time of day."""
    hours, minutes, rest = clock.split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


# Both clocks give the time of day only: a road that runs past midnight goes on past 24 hours.
steps = [line.rstrip("\n").split(" ", 1) for line in open(f"{work}/steps.log")]
first = seconds(steps[0][0])


def since_start(clock):
    offset = seconds(clock) - first
    return offset + 86400 if offset < -43200 else offset


starts = [since_start(start) for start, _ in steps]
said = [[] for _ in steps]
try:
    log = open(f"{work}/orca.log", errors="replace").read().splitlines()
except OSError:
    print("screen-reader-road: Orca wrote no log", file=sys.stderr)
    sys.exit(3)
spoken = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*(\[?\{.*)?$")
for line in log:
    m = spoken.match(line)
    if not m:
        continue
    when = since_start(m.group(1))
    index = max((i for i, start in enumerate(starts) if start <= when), default=None)
    if index is not None:
        said[index].append(" ".join(m.group(2).split()))
if not any(said[:-1]):
    print("screen-reader-road: Orca said nothing at all along the road", file=sys.stderr)
    sys.exit(3)

# For each key, what Orca must say, in this order (each a regular expression matched against one
# utterance), and the texts it must say exactly once.
must = {
    "start": ([r"^Principal\b", r"^0 selected"], ["Put 0 in the box you want to Calculate"]),
    "Tab into the solved payment": ([r"^Payment\b", r"^200\.38 selected", r"^Solved"], ["200.38"]),
    "shift+Tab to the interest": ([r"^Interest\b", r"^7\.50 selected", r"^% Per Year"], ["7.50"]),
    "shift+Tab to the term unit": ([r"^Years", r"Term unit, 1 of 3"], []),
    "shift+Tab to the term": ([r"^Term\b", r"^5 selected"], []),
    "shift+Tab to the principal": ([r"^Principal\b", r"^10000\.00 selected"], ["10000.00"]),
    "Tab to the term, the payment solved again": (
        [r"^Term\b", r"^5 selected", r"Payment 400\.76, solved"], ["400.76"]),
    "Right to months, the payment solved again": (
        [r"^Months", r"Term unit, 2 of 3", r"Payment 4075\.31, solved"], ["4075.31"]),
    "Tab into the payment frequency": (
        [r"^Monthly", r"Payment frequency, 2 of 3"], ["Payment frequency"]),
}

failures = []
for (start, step), utterances in zip(steps, said):
    print(f">>> {step}")
    for utterance in utterances:
        print(f"    '{utterance}'")
    if step not in must:
        continue
    ordered, once = must[step]
    at = 0
    for pattern in ordered:
        found = next((i for i in range(at, len(utterances)) if re.search(pattern, utterances[i])), None)
        if found is None:
            failures.append(f"{step}: no /{pattern}/ after what came before")
            break
        at = found + 1
    for text in once:
        count = sum(u.count(text) for u in utterances)
        if count != 1:
            failures.append(f"{step}: '{text}' said {count} times")
missing = [step for step in must if step not in [s for _, s in steps]]
failures += [f"{step}: never reached" for step in missing]
for failure in failures:
    print(f"screen-reader-road: FAILED: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
