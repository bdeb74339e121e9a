"""What every call shares: the per-thread library context, argument checks
that name the argument, and the apodization names."""

import ctypes
import math
import os
import threading
from typing import Dict, Optional, Sequence, Tuple, Union

import numpy as np

from . import _native
from ._errors import ArgumentError, CapacityError, OutOfMemoryError, Status, library_error

def apodizations() -> Tuple[str, ...]:
    """The apodization names by code (the parameter file's codes), as the
    library names them."""
    lib = _native.lib()
    names = []
    while True:
        name = lib.ftsd_apodization_name(len(names))
        if name is None:
            return tuple(names)
        names.append(name.decode("ascii"))


def formats() -> Dict[str, Tuple[str, ...]]:
    """The file formats the library reads, by name, each with its file-name
    suffixes, as the library's format table gives them."""
    lib = _native.lib()
    table = {}
    while True:
        name = lib.ftsd_format_name(len(table))
        if name is None:
            return table
        suffixes = []
        while True:
            suffix = lib.ftsd_format_suffix(len(table), len(suffixes))
            if suffix is None:
                break
            suffixes.append(suffix.decode("ascii"))
        table[name.decode("ascii")] = tuple(suffixes)


def max_points() -> int:
    """The most points of a spectrum written as an SPC file (a reduction
    takes any number), as the library holds it."""
    return int(_native.lib().ftsd_max_points())


Apodization = Union[str, int]
ArrayLike = Union[Sequence[float], np.ndarray]
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class Context:
    """One library context: its storage is reused by every call of a thread."""

    def __init__(self) -> None:
        self.lib = _native.lib()
        self.handle = self.lib.ftsd_context_new()
        if not self.handle:
            raise OutOfMemoryError("ftsdegrade: no memory for a context")

    def __del__(self) -> None:
        handle = getattr(self, "handle", None)
        if handle:
            self.lib.ftsd_context_free(handle)
            self.handle = None

    def check(self, status: int) -> None:
        if status != Status.OK:
            raise library_error(self.lib, self.handle, status)


_local = threading.local()


def context() -> Context:
    """The calling thread's context, made on its first call."""
    ctx = getattr(_local, "context", None)
    if ctx is None:
        ctx = Context()
        _local.context = ctx
    return ctx


def finite(name: str, value: object) -> float:
    """`value` as a finite float, or ArgumentError naming `name`."""
    if isinstance(value, (bool, np.bool_)):
        raise ArgumentError(f"{name} must be a number, not {value!r}")
    try:
        v = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ArgumentError(f"{name} must be a number, not {value!r}") from None
    if not math.isfinite(v):
        raise ArgumentError(f"{name} must be finite, not {v}")
    return v


def pair(name: str, value: object, ends: Tuple[str, str] = ("low", "high"),
         each: Optional[str] = None) -> Tuple[float, float]:
    """`value` as two finite floats: ArgumentError "`name` must be a (low,
    high) pair" (with `ends`) unless it holds two values, and each value
    checked by finite() under the name `each`, or "`name` low" and "`name`
    high"."""
    try:
        first, second = value  # type: ignore[misc]
    except (TypeError, ValueError):
        raise ArgumentError(f"{name} must be a ({ends[0]}, {ends[1]}) pair") from None
    return (finite(each or f"{name} {ends[0]}", first),
            finite(each or f"{name} {ends[1]}", second))


def float_array(name: str, values: object) -> np.ndarray:
    """`values` as a one-dimensional C-contiguous float64 array: the caller's
    own array when it is one already (the library only reads it), else a
    converted copy. Integers and floats of any width are taken."""
    try:
        a = np.asarray(values)
    except (TypeError, ValueError) as e:
        raise ArgumentError(f"{name} must be an array of numbers ({e})") from None
    if a.dtype.kind not in "fiu":
        raise ArgumentError(f"{name} must be numeric (real numbers), not of dtype {a.dtype}")
    if a.ndim != 1:
        raise ArgumentError(f"{name} must be one-dimensional, not of shape {a.shape}")
    return np.ascontiguousarray(a, dtype=np.float64)


def points(x: object, y: object, minimum: int) -> Tuple[np.ndarray, np.ndarray]:
    """x and y as float64 arrays of one length, at least minimum, x finite."""
    xa = float_array("x", x)
    ya = float_array("y", y)
    if xa.shape != ya.shape:
        raise ArgumentError(f"x and y differ in length ({xa.size} and {ya.size})")
    if not minimum <= xa.size <= 2**31 - 1:
        raise ArgumentError(
            f"the number of points must lie in {minimum}..{2**31 - 1}, not {xa.size}")
    if not np.isfinite(xa).all():
        raise ArgumentError("x must be finite")
    return xa, ya


def spc_points(x: object, y: object) -> Tuple[np.ndarray, np.ndarray]:
    """Points for an SPC file, which holds at most max_points()."""
    xa, ya = points(x, y, 1)
    limit = max_points()
    if xa.size > limit:
        raise CapacityError(f"{xa.size} points are more than the {limit} an SPC file holds",
                            xa.size, limit)
    return xa, ya


def pointer(a: np.ndarray) -> "ctypes._Pointer[ctypes.c_double]":
    return a.ctypes.data_as(_native.c_double_p)


def copied(p: "ctypes._Pointer[ctypes.c_double]", n: int) -> np.ndarray:
    """A new array of the n doubles at p (the library's storage)."""
    return np.ctypeslib.as_array(p, shape=(n,)).copy() if n > 0 else np.empty(0)


class _DefaultApodization:
    """The default of an `apodization` argument: the apodization the library
    uses when none is named (so that the default is stated there alone)."""

    def __repr__(self) -> str:
        return "<the library's default apodization>"


DEFAULT_APODIZATION = _DefaultApodization()


def default_apodization() -> int:
    """The code of the apodization a reduction uses when none is named, as
    the library holds it."""
    s = _native.Settings()
    _native.lib().ftsd_settings_init(ctypes.byref(s))
    return int(s.apodization)


def apodization_code(apodization: Union[Apodization, _DefaultApodization]) -> int:
    """The code of an apodization given by name (see apodizations();
    case-insensitive, ``_`` for ``-`` allowed; also scipy's window names) or
    by code; DEFAULT_APODIZATION gives the library's default."""
    if apodization is DEFAULT_APODIZATION:
        return default_apodization()
    if isinstance(apodization, (bool, np.bool_)):
        raise ArgumentError(f"unknown apodization {apodization!r}")
    if isinstance(apodization, (int, np.integer)):
        code = int(apodization)
        last = len(apodizations()) - 1
        if not 0 <= code <= last:
            raise ArgumentError(f"apodization code must lie in 0..{last}, not {code}")
        return code
    if isinstance(apodization, str):
        code = _native.lib().ftsd_apodization_code(apodization.encode("utf-8"))
        if code < 0:
            raise ArgumentError(
                f"unknown apodization {apodization!r}; known: {', '.join(apodizations())}"
            )
        return int(code)
    raise ArgumentError(f"apodization must be a name or a code, not {apodization!r}")


def path_bytes(name: str, path: object) -> bytes:
    """A path argument as the bytes the library takes."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise ArgumentError(f"{name} must be a path, not {type(path).__name__}")
    p = os.fsencode(path)
    if not p:
        raise ArgumentError(f"{name} must not be empty")
    return p


def library_version() -> str:
    return _native.lib().ftsd_version().decode("ascii")
