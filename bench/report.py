"""Runs the Google Benchmark binary and the real program in a pseudo-terminal
in one go, and prints one table with the ratios and the targets.

    python3 bench/report.py [BUILD_DIR]    (default build/release; `make bench`)

Debian's Google Benchmark library is a debug build, so absolute figures vary
from machine to machine and run to run; the targets are ratios within this
run, or limits on the real program.
"""

import json
import os
import subprocess
import sys
import time

import full_screen_bench

REPETITIONS = 3  # each benchmark's best repetition counts, as (c) takes the best of three runs

# The figures that have a target: how they compare, the limit, its unit.
TARGETS = {
    "a'/r": (">=", 0.9, ""),
    "b/r": (">=", 0.85, ""),
    "c/r": (">=", 0.8, ""),
    "console": ("<", 5.0, "%"),
    "bytes": ("<", 64.0, "KiB/s"),
    "rss": ("<", 8.0, "MiB"),
    "first": ("<=", 100.0, "ms"),
    "paced/c": (">=", 0.9, ""),
    "search": ("<=", 1.0, ""),
    "search_rss": ("<", 16.0, "MiB"),
    "web/c": (">=", 0.3, ""),
    "web_memory": ("<", 32.0, "MiB"),
}
# The seeds whose cycle search the whole process is timed on: 0, every run's
# without --seed, and the one whose search goes through the most drawings of
# the 65,536, found by bench/seed_survey.cpp.
SEARCHED_SEEDS = {"seed 0": 0, "longest search": -32768}
LAST_DRAWING = "9223372036854775807"
MEETS = {">=": lambda v, l: v >= l, "<": lambda v, l: v < l, "<=": lambda v, l: v <= l}


def google_benchmarks(binary):
    """The best repetition of each benchmark, by name, and the library's build type."""
    command = [binary, "--benchmark_format=json", f"--benchmark_repetitions={REPETITIONS}",
               "--benchmark_enable_random_interleaving=true"]
    output = json.loads(subprocess.run(command, capture_output=True, text=True, check=True).stdout)
    best = {}
    for run in output["benchmarks"]:
        if run.get("error_occurred"):
            raise SystemExit(f"{run['name']}: {run.get('error_message')}")
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"].split("/")[0]
        if name not in best or run.get("items_per_second", 0) > best[name].get("items_per_second", 0):
            best[name] = run
    return best, output["context"].get("library_build_type", "?")


def searched_drawings(build, seed):
    """The drawings the cycle search of `seed` goes through, as the survey program counts them."""
    survey = os.path.join(build, "bench", "talmorven_seed_survey")
    return int(subprocess.run([survey, "--searched", str(seed)], capture_output=True, text=True, check=True).stdout)


def whole_search(build, seed, runs=REPETITIONS):
    """The best wall time of `runs` whole processes of --drawings with --json
    for `seed`, from start to exit, and the peak resident memory of one more,
    started from the survey program (a process started from Python counts
    Python's memory in its own peak)."""
    command = [os.path.join(build, "talmorven"), "--seed", str(seed), "--drawings", LAST_DRAWING, "--json"]
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    survey = os.path.join(build, "bench", "talmorven_seed_survey")
    peak = subprocess.run([survey, "--peak", *command], capture_output=True, text=True, check=True).stdout
    return best, int(peak) * 1024


def web_page(page):
    """The page's figures, as bench/web_bench.js measures them in headless Chromium."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web_bench.js")
    run = subprocess.run(["node", script, page], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"the web page in Chromium: {run.stderr.strip()}")
    return json.loads(run.stdout)


def verdict(key, value):
    """The target as text, and whether `value` meets it."""
    sign, limit, unit = TARGETS[key]
    return f"{sign} {limit:g} {unit}".strip(), "met" if MEETS[sign](value, limit) else "NOT MET"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "release")
    best, build_type = google_benchmarks(os.path.join(build, "bench", "talmorven_bench"))
    binary = os.path.join(build, "talmorven")
    try:
        side_by_side = full_screen_bench.measure_side_by_side(
            binary, {"unlimited": [], "paced": ["--rate", "1000000000"]})
    except full_screen_bench.RunFailed as error:
        raise SystemExit(f"the real program in a pseudo-terminal: {error}")
    full_screen, paced = side_by_side["unlimited"], side_by_side["paced"]
    searches = {name: (searched_drawings(build, seed), *whole_search(build, seed))
                for name, seed in SEARCHED_SEEDS.items()}
    web = web_page(os.path.join(here, "..", "build", "web", "talmorven.html"))

    r = best["PlainLoop"]["items_per_second"]
    f = best["MaskLoop"]["items_per_second"]
    a = best["BareLoop"]["items_per_second"]
    a_polled = best["PolledLoop"]["items_per_second"]
    b = best["WholeProgram"]["items_per_second"]
    c = full_screen["drawings_per_second"]
    frames = best["WholeProgram"]["frames_per_second"]
    console = full_screen["console_share"]
    rows = [
        ("(r)  plain loop, the C way, no polls: yardstick", f"{r / 1e6:.2f} M/s", None),
        ("(f)  mask-and-popcount loop, no polls: limit", f"{f / 1e6:.2f} M/s", None),
        ("(a)  bare loop: draw, count hits, sort winners", f"{a / 1e6:.2f} M/s", None),
        ("(a') the same loop with every exit-key poll", f"{a_polled / 1e6:.2f} M/s", None),
        (f"(b)  whole program, in memory, {frames:.0f} frames/s", f"{b / 1e6:.2f} M/s", None),
        ("(c)  real binary in an 80 x 25 pty, best of 3", f"{c / 1e6:.2f} M/s", None),
        ("f/r", f"{f / r:.3f}", None),
        ("a/r", f"{a / r:.3f}", None),
        ("a'/r", f"{a_polled / r:.3f}", verdict("a'/r", a_polled / r)),
        ("b/r", f"{b / r:.3f}", verdict("b/r", b / r)),
        ("c/r", f"{c / r:.3f}", verdict("c/r", c / r)),
        ("console thread, % of a core during (c)", "n/a" if console is None else f"{100 * console:.2f} %",
         None if console is None else verdict("console", 100 * console)),
        ("KiB a second to the terminal during (c)", f"{full_screen['bytes_per_second'] / 1024:.1f} KiB/s",
         verdict("bytes", full_screen["bytes_per_second"] / 1024)),
        ("peak resident memory of the binary", f"{full_screen['peak_rss_bytes'] / 2**20:.2f} MiB",
         verdict("rss", full_screen["peak_rss_bytes"] / 2**20)),
        ("start to first frame", f"{1000 * full_screen['first_frame_seconds']:.0f} ms",
         verdict("first", 1000 * full_screen["first_frame_seconds"])),
        ("final wait, program thread, % of a core", f"{best['FinalWaitCpuShare']['cpu_share_percent']:.2f} %",
         None),
        ("(c') the same with --rate 1000000000, best of 3", f"{paced['drawings_per_second'] / 1e6:.2f} M/s", None),
        ("c'/c", f"{paced['drawings_per_second'] / c:.3f}",
         verdict("paced/c", paced["drawings_per_second"] / c)),
    ]
    w = web["drawings_per_second"]
    rows += [
        ("(w)  the web page in headless Chromium, best of 3", f"{w / 1e6:.2f} M/s", None),
        ("w/c", f"{w / c:.3f}", verdict("web/c", w / c)),
        ("  its main thread's longest turn, while it runs", f"{web['longest_gap_ms']:.1f} ms", None),
        ("  the same while the longest search runs", f"{web['search_longest_gap_ms']:.1f} ms", None),
        ("  F1 to \"ended\", the worst of 3", f"{web['f1_to_ended_ms']:.0f} ms", None),
        ("  its WebAssembly memory", f"{web['memory_bytes'] / 2**20:.1f} MiB",
         verdict("web_memory", web["memory_bytes"] / 2**20)),
        ("  the page's size", f"{web['page_bytes'] / 1024:.0f} KiB", None),
    ]
    for name, (drawings, seconds, rss) in searches.items():
        plain = drawings / r  # (r)'s time for as many drawings as the search goes through
        rows += [
            (f"--drawings --json, {name}: {drawings / 1e6:.2f} M drawings", f"{1000 * seconds:.0f} ms", None),
            ("  whole process / (r) over as many", f"{seconds / plain:.3f}", verdict("search", seconds / plain)),
            ("  its peak resident memory", f"{rss / 2**20:.2f} MiB", verdict("search_rss", rss / 2**20)),
        ]
    print(f"talmorven benchmark (Google Benchmark library: {build_type} build; compare ratios within one run)")
    print(f"{'':48} {'figure':>12}   target")
    for label, figure, target in rows:
        limit, met = target if target else ("", "")
        print(f"{label:48} {figure:>12}   {limit:12} {met}".rstrip())
    print("(c)'s rate is the best of three runs; its other figures are the worst of the three.")
    print("(c) is read from the count on the screen over the window before it reaches 16,777,216.")
    print("(w) is read from state().drawing over two seconds; its main thread's longest turn is the longest")
    print("gap between two turns of a message loop on the page's thread (a timer's 4 ms included).")


if __name__ == "__main__":
    main()
