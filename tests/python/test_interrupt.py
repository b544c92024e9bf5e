import os
import signal
import subprocess
import sys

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
