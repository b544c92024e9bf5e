"""Fixtures of the Python module's tests: the built tools and a simulated target on a pty."""

import os
import signal
import subprocess
from pathlib import Path

import pytest

BIN_DIR = Path(os.environ.get("TRACELET_BIN_DIR",
                           Path(__file__).parents[2] / "build" / "bin")).resolve()


@pytest.fixture(scope="session")
def demo_elf():
    """The simulated target's variables: demo_setpoint, demo_response, sine..."""
    return BIN_DIR / "tracelet-demo.elf"


def run_cli(*args):
    """tracelet-cli with the arguments; its exit status and stderr."""
    done = subprocess.run([BIN_DIR / "tracelet-cli", *map(str, args)], capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stderr


@pytest.fixture(scope="session")
def cli():
    return run_cli


def start_target(*args):
    """tracelet-target on a fresh pseudo-terminal; the process and the device path it serves."""
    process = subprocess.Popen([BIN_DIR / "tracelet-target", *map(str, args)],
                               stdout=subprocess.PIPE, text=True)
    device = process.stdout.readline().strip()
    if not device:
        process.kill()
        pytest.fail("tracelet-target printed no device")
    return process, device


@pytest.fixture
def target():
    """The device path of a simulated target at 115200 baud, stopped after the test."""
    process, device = start_target("--baud", 115200)
    yield device
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)


@pytest.fixture
def silent_line():
    """A pseudo-terminal nobody writes to: a target that is off, or has no extension."""
    leader, follower = os.openpty()
    yield os.ttyname(follower)
    os.close(follower)
    os.close(leader)
