import subprocess
import sys

import numpy as np
import pytest
import tracelet


@pytest.fixture
def channels():
    ramp = np.arange(-500, 500, dtype=np.int16)
    return [tracelet.Channel("ramp", 0x20000010, True, ramp),
            tracelet.Channel("flat", 0x20000012, False, np.full(1000, 7, dtype=np.int16))]


@pytest.mark.parametrize("suffix", ["dat", "csv"])
def test_a_file_reads_back_what_was_written(tmp_path, channels, suffix):
    path = tmp_path / f"run.{suffix}"
    tracelet.write_file(path, channels)
    read = tracelet.read_file(path)
    assert len(read) == 4
    for written, back in zip(channels, read):
        np.testing.assert_array_equal(back.samples, written.samples)
        assert back.samples.dtype == np.int16
    assert (read[0].title, read[0].address, read[0].enabled) == ("ramp", 0x20000010, True)


def test_arrays_alone_get_the_default_titles_and_unsigned_keep_their_bits(tmp_path):
    path = tmp_path / "run.dat"
    tracelet.write_file(path, [np.array([0, 40000, 65535], dtype=np.uint16)])
    read = tracelet.read_file(path)
    assert [c.title for c in read] == ["CH1", "CH2", "CH3", "CH4"]
    np.testing.assert_array_equal(read[0].samples.view(np.uint16), [0, 40000, 65535])


def test_files_match_what_the_cli_converts(tmp_path, channels, cli):
    tracelet.write_file(tmp_path / "run.dat", channels)
    for suffix in ("csv", "mdt"):
        tracelet.write_file(tmp_path / f"module.{suffix}", channels, period=0.001)
        status, _ = cli("convert", tmp_path / "run.dat", tmp_path / f"cli.{suffix}",
                        "--period-us", 1000)
        assert status == 0
        assert (tmp_path / f"module.{suffix}").read_bytes() == \
            (tmp_path / f"cli.{suffix}").read_bytes()


@pytest.mark.parametrize("content", [None, b"\x01\x02", b"\x00" * 200])
def test_a_bad_capture_file_raises_the_cli_text(tmp_path, cli, content):
    path = tmp_path / "bad.dat"
    if content is not None:
        path.write_bytes(content)
    _, stderr = cli("info", path)
    with pytest.raises(tracelet.FileError) as raised:
        tracelet.read_file(path)
    assert str(raised.value) == stderr.strip()
    assert str(raised.value).startswith("Invalid file: ")


@pytest.mark.parametrize("args, text", [
    (("run.txt", [np.zeros(3)]), "the output must end in .dat, .mdt, .csv or .mat"),
    (("run.dat", [np.zeros(3), np.zeros(4)]), "every channel must have as many samples as CH1"),
    (("run.dat", [np.array([40000])]), "CH1: sample 0 is 40000, past 16 bits"),
    (("run.dat", []), "write_file takes 1 to 4 channels"),
])
def test_bad_channels_are_refused_and_nothing_is_written(tmp_path, args, text):
    name, data = args
    with pytest.raises(tracelet.UsageError, match=text):
        tracelet.write_file(tmp_path / name, data)
    assert list(tmp_path.iterdir()) == []


FULL_DISK_WRITER = """
import resource, signal, sys
import numpy as np, tracelet
# A file may grow to 1000 bytes only: a full disk, as the writer sees it.
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
try:
    tracelet.write_file(sys.argv[1], [np.zeros(5000, dtype=np.int16)])
except tracelet.FileError as error:
    print(error)
"""


def test_a_failed_write_raises_and_keeps_the_old_file(tmp_path, channels):
    path = tmp_path / "run.dat"
    tracelet.write_file(path, channels)
    before = path.read_bytes()
    done = subprocess.run([sys.executable, "-c", FULL_DISK_WRITER, str(path)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip(), "a FileError with the reason"
    assert path.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["run.dat"]


def test_writes_a_mat_file_with_the_cli_s_writer(tmp_path, channels):
    tracelet.write_file(tmp_path / "run.mat", channels, period=0.001)
    assert (tmp_path / "run.mat").read_bytes().startswith(b"Tracelet traces")
