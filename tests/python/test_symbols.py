import pytest
import tracelet


def test_lists_the_variables_as_records(demo_elf):
    variables = tracelet.symbols(demo_elf)
    by_name = {v.name: v for v in variables}
    setpoint = by_name["demo_setpoint"]
    assert (setpoint.size, setpoint.type) == (2, "int16_t")
    assert setpoint.source.endswith("demo_memory_map.c:13")
    assert by_name["demo_response"].address == setpoint.address + 2


def test_filter_keeps_the_names_containing_it_in_any_case(demo_elf):
    names = [v.name for v in tracelet.symbols(demo_elf, filter="DEMO_")]
    assert names == ["demo_setpoint", "demo_response", "demo_sweep", "demo_position"]


@pytest.mark.parametrize("make", [
    lambda tmp: tmp / "missing.elf",
    lambda tmp: (tmp / "junk.elf").write_bytes(b"not an ELF file") and tmp / "junk.elf",
    lambda tmp: tmp,
])
def test_a_file_it_cannot_read_raises_the_cli_text(tmp_path, cli, make):
    path = make(tmp_path)
    status, stderr = cli("symbols", path)
    assert status == 1
    with pytest.raises(tracelet.FileError) as raised:
        tracelet.symbols(path)
    assert str(raised.value) == stderr.strip()
