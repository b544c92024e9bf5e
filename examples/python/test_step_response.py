"""A hardware-in-the-loop test with pytest: write a setpoint, record the response, assert on it.

Runs against the simulated target (tracelet-target on a pseudo-terminal), so it needs no board;
point PORT at a board's serial device to run it against real firmware.

    PYTHONPATH=build/python PATH=build/bin:$PATH python3 -m pytest examples/python
"""

import os
import shutil
import signal
import subprocess
from pathlib import Path

import numpy as np
import pytest
import tracelet

BAUD = 115200


def find(name, *places):
    """A tool on the PATH, or the first of `places` that exists."""
    found = shutil.which(name)
    for place in [found, *places]:
        if place and Path(place).exists():
            return Path(place)
    pytest.skip(f"{name} not found: put the build's bin folder on the PATH")


@pytest.fixture(scope="module")
def elf():
    """The firmware's ELF file, for the variable names."""
    return find("tracelet-demo.elf", os.environ.get("TRACELET_DEMO_ELF"),
                "build/bin/tracelet-demo.elf", "/usr/lib/tracelet/tracelet-demo.elf")


@pytest.fixture
def port():
    """The simulated target on a fresh pseudo-terminal: it prints the device path first."""
    target = subprocess.Popen([find("tracelet-target", "build/bin/tracelet-target"),
                               "--baud", str(BAUD)], stdout=subprocess.PIPE, text=True)
    yield target.stdout.readline().strip()
    target.send_signal(signal.SIGTERM)
    target.wait(timeout=30)


def settling_time(t, response, final, band=0.02):
    """The first time after which the response stays within `band` of its final value."""
    outside = np.flatnonzero(np.abs(response - final) > band * abs(final))
    return t[outside[-1] + 1] if outside.size else t[0]


def test_response_settles_within_100_ms(port, elf):
    with tracelet.Link(port, baud=BAUD, elf=elf) as link:
        link.write("demo_setpoint", 0)
        # 400 samples, 20 before the setpoint crosses 500; the step goes once the recorder is
        # armed.
        burst = link.record(["demo_setpoint", "demo_response"], 400, trigger="CH1:rising:500",
                            pre=20, write=("demo_setpoint", 1000))
    t = burst.t - burst.t[burst.trigger_index]  # seconds from the step
    response = burst.values("demo_response")
    assert response[-1] == pytest.approx(1000, abs=20)
    assert response.max() <= 1000, "no overshoot"
    assert settling_time(t, response, 1000) < 0.100
