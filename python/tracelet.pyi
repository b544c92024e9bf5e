"""Tracelet from Python: variables of an ELF file, captures and recordings from a target on a
serial line as NumPy arrays, writes to its memory, and the capture files."""

from os import PathLike
from typing import Any, Iterator, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

ChannelKey = Union[str, int]
"""A variable's name (with elf=), or an address: an int or a text of hex digits."""

class Error(RuntimeError): ...
class PortError(Error, OSError): ...
class FileError(Error, OSError): ...
class LinkTimeout(Error, TimeoutError): ...
class UsageError(Error, ValueError): ...
class TargetError(Error): ...

class Symbol(NamedTuple):
    name: str
    address: int
    size: int
    type: str
    source: str

class Channel(NamedTuple):
    title: str
    address: int
    enabled: bool
    samples: npt.NDArray[np.int16]

def symbols(path: Union[str, PathLike[str]], filter: Optional[str] = None) -> list[Symbol]: ...
def read_file(path: Union[str, PathLike[str]]) -> list[Channel]: ...
def write_file(
    path: Union[str, PathLike[str]],
    channels: Sequence[Union[Channel, npt.ArrayLike]],
    period: Optional[float] = None,
) -> None: ...

class Samples:
    @property
    def x(self) -> npt.NDArray[np.float64]: ...
    @property
    def t(self) -> Optional[npt.NDArray[np.float64]]: ...
    @property
    def channels(self) -> dict[ChannelKey, npt.NDArray[Union[np.int16, np.uint16]]]: ...
    def __getitem__(self, channel: ChannelKey) -> npt.NDArray[Union[np.int16, np.uint16]]: ...
    def __len__(self) -> int: ...
    def values(self, channel: ChannelKey) -> npt.NDArray[np.float64]: ...
    @property
    def failed_tests(self) -> int: ...
    @property
    def frames_per_second(self) -> float: ...
    @property
    def period(self) -> Optional[float]: ...
    @property
    def period_source(self) -> Optional[str]: ...
    @property
    def trigger_index(self) -> Optional[int]: ...
    @property
    def summary(self) -> Optional[str]: ...

class Stream(Iterator[Samples]):
    def __iter__(self) -> Stream: ...
    def __next__(self) -> Samples: ...
    def close(self) -> None: ...
    def __enter__(self) -> Stream: ...
    def __exit__(self, *args: Any) -> None: ...

Scaling = Mapping[str, Any]
"""format ("Signed 16", "Unsigned 16", "Q15", "Q8.8"), signed, fraction_bits, gain, offset, unit."""

class Link:
    def __init__(
        self,
        port: str,
        *,
        baud: int = 9600,
        mode: str = "sum",
        data_bits: int = 8,
        parity: str = "none",
        stop_bits: Union[int, float, str] = 1,
        elf: Optional[Union[str, PathLike[str]]] = None,
    ) -> None: ...
    def __enter__(self) -> Link: ...
    def __exit__(self, *args: Any) -> None: ...
    @property
    def port(self) -> str: ...
    def capture(
        self,
        channels: Sequence[ChannelKey],
        *,
        frames: int = 0,
        seconds: float = 0.0,
        idle_timeout: float = 0.0,
        scaling: Optional[Mapping[ChannelKey, Scaling]] = None,
        period: Optional[float] = None,
    ) -> Samples: ...
    def stream(
        self,
        channels: Sequence[ChannelKey],
        *,
        block: int = 1000,
        frames: int = 0,
        seconds: float = 0.0,
        idle_timeout: float = 0.0,
        scaling: Optional[Mapping[ChannelKey, Scaling]] = None,
        period: Optional[float] = None,
    ) -> Stream: ...
    def target_info(self) -> dict[str, Any]: ...
    def write(self, target: ChannelKey, value: int, *, size: Optional[int] = None) -> int: ...
    def record(
        self,
        channels: Sequence[ChannelKey],
        samples: int,
        *,
        divider: int = 1,
        trigger: Optional[str] = None,
        pre: int = 0,
        hysteresis: int = 0,
        timeout: float = 10.0,
        write: Optional[Tuple[ChannelKey, int]] = None,
    ) -> Samples: ...
