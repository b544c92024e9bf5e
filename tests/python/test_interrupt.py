import os
import signal
import subprocess
import sys
import time

STREAMER = """
import sys, tracelet
try:
    with tracelet.Link("DEMO") as link:
        for block in link.stream(["2000"], block=10):
            print("block", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(0)
"""


def test_ctrl_c_ends_a_stream_cleanly():
    child = subprocess.Popen([sys.executable, "-c", STREAMER], stdout=subprocess.PIPE, text=True,
                             env=os.environ)
    try:
        assert child.stdout.readline().strip() == "block"
        child.send_signal(signal.SIGINT)
        rest, _ = child.communicate(timeout=60)
    finally:
        child.kill()
    assert rest.splitlines()[-1] == "interrupted"
    assert child.returncode == 0


CAPTURER = """
import sys, tracelet
try:
    tracelet.Link(sys.argv[1]).capture(["2000"], seconds=600)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(0)
"""


def has_open(pid, device):
    """True once the process holds the device open."""
    folder = f"/proc/{pid}/fd"
    try:
        return any(os.path.realpath(os.path.join(folder, fd)) == device
                   for fd in os.listdir(folder))
    except OSError:
        return False


def test_ctrl_c_ends_a_capture_waiting_on_the_line(silent_line):
    child = subprocess.Popen([sys.executable, "-c", CAPTURER, silent_line],
                             stdout=subprocess.PIPE, text=True, env=os.environ)
    try:
        deadline = time.monotonic() + 60
        while not has_open(child.pid, silent_line):
            assert time.monotonic() < deadline, "the capture never opened the port"
            time.sleep(0.01)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        child.kill()
    assert out.strip() == "interrupted"
    assert child.returncode == 0
