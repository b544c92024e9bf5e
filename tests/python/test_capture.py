import numpy as np
import pytest
import tracelet


def test_captures_the_demo_by_name_and_by_address(demo_elf):
    setpoint = tracelet.symbols(demo_elf, "demo_setpoint")[0].address
    with tracelet.Link("DEMO", elf=demo_elf) as link:
        result = link.capture(["sine", setpoint], frames=50)
    assert len(result) == 50
    np.testing.assert_array_equal(result.x, np.arange(50))
    assert result["sine"].dtype == np.int16
    assert np.ptp(result["sine"].astype(int)) > 0, "the sine moves"
    assert set(result.channels) == {"sine", setpoint}
    assert result.period_source == "measured"
    assert result.period == pytest.approx(1 / result.frames_per_second, rel=0.05)
    assert result.summary.endswith("; frame count reached")


def test_captures_the_target_on_a_pty_with_crc(demo_elf):
    from conftest import start_target
    process, device = start_target("--baud", 115200)
    try:
        with tracelet.Link(device, baud=115200, mode="crc16", elf=demo_elf) as link:
            result = link.capture(["sine", "demo_response"], frames=2000, period=0.001)
    finally:
        process.terminate()
        process.wait(timeout=30)
    assert len(result) == 2000
    assert np.ptp(result["sine"].astype(int)) > 1000, "the sine moves"
    assert result.period == 0.001 and result.period_source == "typed"
    np.testing.assert_allclose(result.t, np.arange(2000) * 0.001)


def test_scaling_gives_engineering_values_and_unsigned_words(demo_elf):
    scaling = {"sine": {"format": "Q15", "gain": 3.3, "unit": "V"},
               "square": {"format": "Unsigned 16"}}
    result = tracelet.Link("DEMO", elf=demo_elf).capture(["sine", "square"], frames=20,
                                                         scaling=scaling)
    words = result["sine"]
    np.testing.assert_allclose(result.values("sine"), words / 32768 * 3.3)
    assert result["square"].dtype == np.uint16
    np.testing.assert_array_equal(result.values("square"), result["square"].astype(float))


def test_stream_hands_out_every_frame_in_blocks(demo_elf):
    with tracelet.Link("DEMO", elf=demo_elf) as link:
        blocks = list(link.stream(["sine"], block=40, frames=100))
    assert [len(b) for b in blocks] == [40, 40, 20]
    np.testing.assert_array_equal(np.concatenate([b.x for b in blocks]), np.arange(100))


def test_a_silent_line_ends_with_the_idle_timeout(silent_line):
    with pytest.raises(tracelet.LinkTimeout, match=r"^0 frames, .*; no data for 0.3 s$"):
        tracelet.Link(silent_line).capture(["2000"], seconds=60, idle_timeout=0.3)


def test_seconds_end_a_capture():
    result = tracelet.Link("DEMO").capture(["2000"], seconds=0.3)
    assert result.summary.endswith("; time reached")
