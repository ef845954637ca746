"""Plays the shell inside a tmux pane: notes the terminal's modes, waits for
the test's Enter, runs talmorven with the arguments given, and records how it ended and the modes it
left behind. Then it stays, so that the test can look at the pane."""

import json
import os
import resource
import signal
import subprocess
import sys
import time


def stty():
    return subprocess.run(["stty", "-g"], capture_output=True, text=True).stdout.strip()


def main():
    out_dir, binary, ignore_hangup, args = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4:]
    before = stty()
    print("shell-ready", flush=True)
    sys.stdin.readline()

    def prepare_child():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # crash cases leave no core files
        if ignore_hangup:
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

    child = subprocess.Popen([binary, *args], preexec_fn=prepare_child)
    with open(os.path.join(out_dir, "pid"), "w") as f:
        f.write(str(child.pid))
    status = child.wait()
    ended_at = time.monotonic()
    result = {"status": status, "ended_at": ended_at, "stty_before": before, "stty_after": stty()}
    with open(os.path.join(out_dir, "result.tmp"), "w") as f:
        json.dump(result, f)
    os.rename(os.path.join(out_dir, "result.tmp"), os.path.join(out_dir, "result"))
    print("shell-back", flush=True)
    time.sleep(600)


if __name__ == "__main__":
    main()
