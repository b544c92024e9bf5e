import numpy as np
import pytest
import tracelet


def expect_recurrence(setpoint, response):
    """Every response follows response += (setpoint - response) / 16 from the sample before."""
    previous = response[:-1].astype(int)
    expected = previous + np.trunc((setpoint[:-1].astype(int) - previous) / 16).astype(int)
    np.testing.assert_array_equal(response[1:], expected)


def test_target_info_tells_the_features(target):
    info = tracelet.Link(target, baud=115200).target_info()
    assert info == {"version": 1, "write": True, "record": True, "capacity": 4096,
                    "period": pytest.approx(0.001)}


@pytest.mark.parametrize("value", [1000, -200, 0])
def test_write_returns_the_value_read_back(target, demo_elf, value):
    with tracelet.Link(target, baud=115200, elf=demo_elf) as link:
        assert link.write("demo_setpoint", value) == value


def test_records_the_step_response(target, demo_elf):
    with tracelet.Link(target, baud=115200, elf=demo_elf) as link:
        link.write("demo_setpoint", 0)
        burst = link.record(["demo_setpoint", "demo_response"], 300, trigger="CH1:rising:500",
                            pre=20, write=("demo_setpoint", 1000))
    setpoint, response = burst["demo_setpoint"], burst["demo_response"]
    assert len(burst) == 300
    assert burst.trigger_index == 20
    assert setpoint[19] < 500 <= setpoint[20]
    assert burst.period == pytest.approx(0.001) and burst.period_source == "stated"
    np.testing.assert_allclose(burst.t, np.arange(300) * 0.001)
    expect_recurrence(setpoint, response)
    assert response[-1] > 900


def test_a_firmware_without_the_extension_is_told(silent_line):
    with pytest.raises(tracelet.TargetError,
                       match="The target did not answer: its firmware has no extension"):
        tracelet.Link(silent_line).record(["2000"], 10, timeout=1)
