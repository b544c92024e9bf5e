#!/usr/bin/env python3
"""The CPU a capture costs through the Python module against tracelet-cli capture, for the same
run: 1,000,000 frames from tracelet-target on a pseudo-terminal at full line rate. The module may
cost at most 1.2 times the CLI (its arrays are made without a Python object per sample).

usage: bench/python/capture_cpu.py [BUILD_DIR] [--frames N]
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
from pathlib import Path

LIMIT = 1.2
# A fast line and a monitor that never waits: the line is the only limit.
BAUD = "4000000"

CAPTURE = """
import sys, tracelet
result = tracelet.Link(sys.argv[1], baud=int(sys.argv[2])).capture(
    ["20000010", "20000012", "20000000", "20000002"], frames=int(sys.argv[3]))
assert len(result) == int(sys.argv[3])
"""


def cpu_seconds(command, env=None):
    """User and system CPU seconds of the command, waited for."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(map(str, command))}")
    return usage.ru_utime + usage.ru_stime


def with_target(build, measure):
    target = subprocess.Popen([build / "bin" / "tracelet-target", "--baud", BAUD,
                               "--period-us", "1"], stdout=subprocess.PIPE, text=True)
    try:
        return measure(target.stdout.readline().strip())
    finally:
        target.terminate()
        target.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build", type=Path)
    parser.add_argument("--frames", default=1_000_000, type=int)
    args = parser.parse_args()
    build = args.build.resolve()
    env = dict(os.environ, PYTHONPATH=str(build / "python"))
    python = [sys.executable]
    frames = str(args.frames)
    with tempfile.TemporaryDirectory() as folder:
        cli = with_target(build, lambda device: cpu_seconds(
            [build / "bin" / "tracelet-cli", "capture", "--port", device, "--baud", BAUD,
             "--addr", "20000010,20000012,20000000,20000002", "--frames", frames,
             "--out", Path(folder) / "run.dat"]))
    # The interpreter's own start and the imports are not the capture's cost.
    start = cpu_seconds(python + ["-c", "import numpy, tracelet"], env)
    module = with_target(build, lambda device: cpu_seconds(
        python + ["-c", CAPTURE, device, BAUD, frames], env)) - start
    ratio = module / cli
    print(f"{args.frames} frames: tracelet-cli {cli:.2f} s CPU, module {module:.2f} s CPU "
          f"(interpreter start {start:.2f} s not counted): {ratio:.2f}x, limit {LIMIT}x")
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
