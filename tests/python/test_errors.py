"""The module's errors carry tracelet-cli's texts for the same mistakes."""

import pytest
import tracelet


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
