"""The exceptions the package raises: one hierarchy under Error."""

import codecs
import ctypes
import enum
from typing import Union


def _latin1_bytes(error: UnicodeDecodeError):
    bad = error.object[error.start:error.end]
    return bytes(bad).decode("latin-1"), error.end


codecs.register_error("ftsdegrade-latin-1", _latin1_bytes)


def decoded(data: bytes) -> str:
    """Text the library gives (titles, messages, names) as str: UTF-8, with
    each byte that is not valid UTF-8 read as its Latin-1 character, the
    code page of older spectrum files; the command line's JSON reads it the
    same way."""
    return data.decode("utf-8", "ftsdegrade-latin-1")


class Status(enum.IntEnum):
    """Outcome codes of the library's calls."""

    OK = 0
    ARGUMENT = 1  #: invalid argument (also unevenly spaced x); nothing was done
    FORMAT = 2  #: a file refused: a format not supported, or not absorbance
    IO = 3  #: a file could not be opened, read or written
    MATH = 4  #: a floating-point or power-function failure
    MEMORY = 5  #: storage could not be allocated
    BUFFER = 6  #: a buffer was too small
    INTERNAL = 7  #: any other failure inside the library
    CAPACITY = 8  #: more points than the storage holds
    RANGE = 9  #: a quantity out of range (fewer than two points, no absorbance, ...)


class Error(Exception):
    """A failure reported by the library; every exception of the package is one.

    Attributes
    ----------
    code : int
        The library's status code of the failure (an ``enum.IntEnum``
        member whose name says the kind, e.g. ``IO``).
    number : int
        The run-time report number of a file or arithmetic failure (e.g.
        6416: file not found), 0 for other failures.
    text : str
        One line saying what happened; also ``str()`` of the exception.
    """

    def __init__(self, code: int, text: str, number: int = 0) -> None:
        try:
            self.code: Union[Status, int] = Status(code)
        except ValueError:
            self.code = code
        self.number = number
        self.text = text
        super().__init__(text)

    def __str__(self) -> str:
        return self.text


class ReadWarning(UserWarning):
    """Something questionable the library found and worked around: a file
    read with a tolerated layout, percent read under fraction units, points
    written at the transmittance floor. The text says what; reading and
    reducing go on."""


class ArgumentError(Error, ValueError):
    """An invalid argument; nothing was done. Also a :class:`ValueError`."""

    def __init__(self, text: str) -> None:
        super().__init__(Status.ARGUMENT, text)


class FormatError(Error):
    """A file refused: a format not supported, or not absorbance.

    Attributes
    ----------
    file : str
        The file as named in the call.
    line : int
        The line of a text file where the fault is (0: none).
    """

    def __init__(self, text: str, file: str = "", line: int = 0) -> None:
        super().__init__(Status.FORMAT, text)
        self.file = file
        self.line = line


class CapacityError(Error):
    """More points than the storage holds.

    Attributes
    ----------
    required : int
        The points needed.
    available : int
        The points the storage holds.
    """

    def __init__(self, text: str, required: int = 0, available: int = 0) -> None:
        super().__init__(Status.CAPACITY, text)
        self.required = required
        self.available = available


class RangeError(Error):
    """A quantity outside the range the computation works with: fewer than
    two points, no absorbance where the transmittance is zero or negative, ...

    Attributes
    ----------
    value : float
        The quantity.
    limit : float
        The limit it passed.
    file : str
        The file (or spectrum) concerned, ``""`` when none.
    """

    def __init__(self, text: str, value: float = 0.0, limit: float = 0.0, file: str = "") -> None:
        super().__init__(Status.RANGE, text)
        self.value = value
        self.limit = limit
        self.file = file


class MathError(Error):
    """A floating-point or power-function failure; ``number`` is its run-time
    report number (e.g. 6104: overflow)."""

    def __init__(self, text: str, number: int = 0) -> None:
        super().__init__(Status.MATH, text, number)


class OutOfMemoryError(Error, MemoryError):
    """Storage for the call could not be allocated; also a
    :class:`MemoryError`."""

    def __init__(self, text: str) -> None:
        super().__init__(Status.MEMORY, text)


class FileError(Error, OSError):
    """A file that could not be opened, read or written; also an
    :class:`OSError` with ``filename`` set. A missing file raises
    :class:`FileNotFoundError`, one that may not be opened
    :class:`PermissionError` (both also FileError).

    Attributes
    ----------
    file : str
        The file as named in the call (also ``filename``).
    """

    def __init__(self, text: str, file: str = "", number: int = 0) -> None:
        super().__init__(Status.IO, text, number)
        self.filename = file
        self.file = file


class MissingFileError(FileError, FileNotFoundError):
    pass


class DeniedFileError(FileError, PermissionError):
    pass


FILE_NOT_FOUND = 6416
ACCESS_DENIED = 6414


def library_error(lib: ctypes.CDLL, handle: object, status: int) -> Error:
    """The exception of a failed call on the context `handle`."""
    text = decoded(lib.ftsd_error_text(handle) or b"")
    number = lib.ftsd_error_number(handle)
    file = decoded(lib.ftsd_error_file(handle) or b"")
    first = lib.ftsd_error_value(handle, 0)
    second = lib.ftsd_error_value(handle, 1)
    if status == Status.ARGUMENT:
        return ArgumentError(text)
    if status == Status.FORMAT:
        return FormatError(text, file, int(first))
    if status == Status.CAPACITY:
        return CapacityError(text, int(first), int(second))
    if status == Status.RANGE:
        return RangeError(text, first, second, file)
    if status == Status.MATH:
        return MathError(text, number)
    if status == Status.MEMORY:
        return OutOfMemoryError(text)
    if status == Status.IO:
        kind = {FILE_NOT_FOUND: MissingFileError, ACCESS_DENIED: DeniedFileError}
        return kind.get(number, FileError)(text, file, number)
    return Error(status, text, number)
