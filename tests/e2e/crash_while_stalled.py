"""Runs the crash-while-stalled case many times for each crash signal and
counts the runs whose screen came back: the status is the signal's, the
modes are the ones from before, and the give-back bytes are the last the
terminal gets once it reads again. Not part of the test suites: its
figures are reported.

    TALMORVEN_BINARY=build/gcc/talmorven python3 tests/e2e/crash_while_stalled.py [runs] [jobs]
"""

import multiprocessing
import signal
import sys

from harness import PATIENCE
from test_unkind_machine import Run, stall_by_not_reading

GIVE_BACK = b"\x1b(B\x1b[0m\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"
SIGNALS = (signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGILL)


def one_run(signo):
    """What went wrong in one run, or an empty string."""
    with Run(rows=60, columns=200) as run:
        if not run.read_until(b"TALMORVEN"):
            return "no screen"
        stall_by_not_reading(run)
        run.child.send_signal(signo)
        if run.wait(PATIENCE) is None:
            return "did not end"
        run.read(1.0)
        if run.status != -signo:
            return f"status {run.status}"
        if not run.modes_kept():
            return "modes not given back"
        if not run.output.endswith(GIVE_BACK):
            return "give-back not last"
        return ""


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    with multiprocessing.Pool(jobs) as pool:
        for signo in SIGNALS:
            failures = [f for f in pool.map(one_run, [signo] * runs) if f]
            kinds = {kind: failures.count(kind) for kind in set(failures)}
            print(f"{signo.name}: {runs - len(failures)} of {runs} gave the screen back last {kinds or ''}", flush=True)


if __name__ == "__main__":
    main()
