"""Types `talmorven & fg` into an interactive bash many times, then F1, and
counts the runs that showed the screen and ended with status 0: none may be
stopped again by SIGTTOU after fg. Not part of the test suites: its figures
are reported.

    python3 tests/e2e/background_then_fg.py RUNS BINARY
"""
import os, pty, sys, time, select, re
runs = int(sys.argv[1]); binary = sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.environ['TERM'] = 'xterm-256color'; os.environ['PS1'] = 'PROMPT$ '
    os.execv('/bin/bash', ['bash', '--norc', '--noprofile', '-i'])
out = b''
def read_until(pat, timeout=10):
    global out
    end = time.time() + timeout
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try: out += os.read(fd, 65536)
            except OSError: return False
            if re.search(pat, out): return True
    return False
read_until(rb'PROMPT\$ ')
bad = 0
for i in range(runs):
    out = b''
    os.write(fd, f'{binary} & fg\n'.encode())
    if not read_until(rb'TALMORVEN', 10):
        bad += 1; print('no screen', i, out[-200:]); os.write(fd, b'\x03'); 
    time.sleep(0.05)
    os.write(fd, b'\x1bOP')
    if not read_until(rb'\x1b\[\?1049l[^$]*PROMPT\$ ', 10): print('no end', i, repr(out[-300:]))
    out = b''
    os.write(fd, b'echo rc=$?\n')
    read_until(rb'rc=\d+', 5)
    m = re.search(rb'rc=(\d+)', out)
    if not m or m.group(1) != b'0':
        bad += 1; print('run', i, 'rc', m.group(1) if m else None, repr(out[-300:]))
        os.write(fd, b'kill -9 %1 2>/dev/null; fg 2>/dev/null\n'); read_until(rb'PROMPT\$ ', 3)
print(f'{runs - bad} of {runs} ran and ended with status 0')
