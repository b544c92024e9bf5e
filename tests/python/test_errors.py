"""The module's errors carry tracelet-cli's texts for the same mistakes."""

import os
import pwd
import subprocess
import sys

import pytest
import tracelet
from conftest import BIN_DIR


def cli_error(stderr):
    """The CLI's message without its usage lines and tool name."""
    first = stderr.strip().splitlines()[0]
    return first.removeprefix("tracelet-cli: ")


CASES = [
    # (the call, the same with tracelet-cli, the exception)
    (lambda elf: tracelet.Link("DEMO", elf=elf).capture(["demo_respons"], frames=1),
     ["capture", "--port", "DEMO", "--elf", "{elf}", "--addr", "demo_respons", "--frames", 1,
      "--out", "{tmp}/x.dat"], tracelet.UsageError),
    (lambda elf: tracelet.Link("DEMO", baud=0),
     ["target-info", "--port", "DEMO", "--baud", 0], tracelet.UsageError),
    (lambda elf: tracelet.Link("DEMO", mode="xor"),
     ["target-info", "--port", "DEMO", "--mode", "xor"], tracelet.UsageError),
    (lambda elf: tracelet.Link("DEMO").capture(["123456789"], frames=1),
     ["capture", "--port", "DEMO", "--addr", "123456789", "--frames", 1, "--out",
      "{tmp}/x.dat"], tracelet.UsageError),
    (lambda elf: tracelet.Link("/dev/tracelet-missing").capture(["2000"], frames=1),
     ["capture", "--port", "/dev/tracelet-missing", "--addr", "2000", "--frames", 1, "--out",
      "{tmp}/x.dat"], tracelet.PortError),
    (lambda elf: tracelet.Link("DEMO").record(["2000"], 10, trigger="CH1:up:5"),
     ["record", "--port", "DEMO", "--addr", "2000", "--samples", 10, "--trigger", "CH1:up:5",
      "--out", "{tmp}/x.dat"], tracelet.UsageError),
    (lambda elf: tracelet.Link("DEMO", elf=elf).write("demo_setpoint", 70000),
     ["write", "--port", "DEMO", "--elf", "{elf}", "demo_setpoint=70000"], tracelet.UsageError),
]


@pytest.mark.parametrize("call, cli_args, error", CASES)
def test_the_text_is_the_cli_s(call, cli_args, error, cli, demo_elf, tmp_path):
    args = [str(a).format(elf=demo_elf, tmp=tmp_path) for a in cli_args]
    status, stderr = cli(*args)
    assert status != 0
    with pytest.raises(error) as raised:
        call(demo_elf)
    assert str(raised.value) == cli_error(stderr), args


def test_errors_share_a_base_and_the_builtin_kinds():
    assert issubclass(tracelet.PortError, OSError)
    assert issubclass(tracelet.LinkTimeout, TimeoutError)
    assert issubclass(tracelet.UsageError, ValueError)
    for kind in (tracelet.PortError, tracelet.FileError, tracelet.LinkTimeout,
                 tracelet.UsageError, tracelet.TargetError):
        assert issubclass(kind, tracelet.Error)


NOBODY_CAPTURE = """
import sys, tracelet
try:
    tracelet.Link(sys.argv[1]).capture(["2000"], frames=1)
except tracelet.PortError as error:
    print(error)
"""


def test_a_port_without_permission_gives_the_dialout_advice(silent_line, cli, tmp_path):
    if os.getuid() != 0:
        pytest.skip("needs root to act as nobody on a device it may not open")
    os.chmod(silent_line, 0o600)
    nobody = pwd.getpwnam("nobody")

    def as_nobody():
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)

    done = subprocess.run([sys.executable, "-c", NOBODY_CAPTURE, silent_line],
                          capture_output=True, text=True, timeout=120, preexec_fn=as_nobody,
                          cwd="/")
    cli_run = subprocess.run([BIN_DIR / "tracelet-cli", "capture", "--port", silent_line,
                              "--addr", "2000", "--frames", "1", "--out", "/tmp/unwritten.dat"],
                             capture_output=True, text=True, timeout=120, preexec_fn=as_nobody,
                             cwd="/")
    assert "dialout" in done.stdout, done.stderr
    assert done.stdout.strip() == cli_run.stderr.strip()
