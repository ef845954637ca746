"""Plays the shell inside a tmux pane: notes the terminal's modes, waits for
the test's Enter, runs talmorven, and records how it ended and the modes it
left behind. Then it stays, so that the test can look at the pane.

Options (a JSON object, the fourth argument): "args" for talmorven,
"stdout" a file for its standard output, "cpu_seconds" a soft CPU-time limit
(as `ulimit -St`), and "job_control": then it runs talmorven as a job of its
own in the foreground, takes the terminal back when the job stops, as a shell
does, and gives it to the job again and continues it on SIGUSR1 (`fg`)."""

import json
import os
import resource
import signal
import subprocess
import sys
import time


def stty(*args):
    return subprocess.run(["stty", *args], capture_output=True, text=True).stdout.strip()


def write_file(out_dir, name, text):
    """Writes a file the test reads, whole or not at all."""
    with open(os.path.join(out_dir, name + ".tmp"), "w") as f:
        f.write(text)
    os.rename(os.path.join(out_dir, name + ".tmp"), os.path.join(out_dir, name))


def wait_for_job(pid, out_dir):
    """Waits for the job as a job-control shell does; returns its status."""
    stops = 0

    def foreground(signum, frame):
        os.tcsetpgrp(0, pid)
        os.killpg(pid, signal.SIGCONT)

    signal.signal(signal.SIGUSR1, foreground)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        os.tcsetpgrp(0, os.getpgrp())  # the terminal back to the shell, the job stopped or gone
        if not os.WIFSTOPPED(status):
            return -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
        stops += 1
        write_file(out_dir, "stops", str(stops))


def main():
    out_dir, binary, ignore_hangup = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    options = json.loads(sys.argv[4]) if len(sys.argv) > 4 else {}
    job_control = options.get("job_control", False)
    write_file(out_dir, "shell-pid", str(os.getpid()))
    before, before_all = stty("-g"), stty("-a")
    print("shell-ready", flush=True)
    sys.stdin.readline()
    # A shell waiting for its job is not ended by the keys that end the job,
    # and takes the terminal back from the background.
    for signo in (signal.SIGINT, signal.SIGQUIT, signal.SIGTTOU):
        signal.signal(signo, signal.SIG_IGN)

    def prepare_child():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # crash cases leave no core files
        if options.get("cpu_seconds"):
            resource.setrlimit(resource.RLIMIT_CPU, (options["cpu_seconds"], resource.RLIM_INFINITY))
        if job_control:
            os.setpgid(0, 0)
            os.tcsetpgrp(0, os.getpid())
        for signo in (signal.SIGINT, signal.SIGQUIT, signal.SIGTTOU):
            signal.signal(signo, signal.SIG_DFL)
        if ignore_hangup:
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

    stdout = open(options["stdout"], "wb") if options.get("stdout") else None
    child = subprocess.Popen([binary, *options.get("args", [])], preexec_fn=prepare_child, stdout=stdout)
    write_file(out_dir, "pid", str(child.pid))
    status = wait_for_job(child.pid, out_dir) if job_control else child.wait()
    ended_at = time.monotonic()
    result = {"status": status, "ended_at": ended_at, "stty_before": before, "stty_after": stty("-g"),
              "stty_a_before": before_all, "stty_a_after": stty("-a")}
    write_file(out_dir, "result", json.dumps(result))
    print("shell-back", flush=True)
    time.sleep(600)


if __name__ == "__main__":
    main()
