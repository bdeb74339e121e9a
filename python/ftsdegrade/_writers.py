"""Writing spectra: SPC files as the console tool writes its results, and
the CSV and JCAMP-DX exports it writes beside them."""

import ctypes
import datetime
from typing import Optional, Tuple, Union

import numpy as np

from . import _native
from ._common import (DEFAULT_APODIZATION, Apodization, ArrayLike, PathLike, apodization_code,
                      context, finite, pair, path_bytes, pointer, points, spc_points)
from ._degrade import DegradeResult
from ._errors import ArgumentError

Time = Union[None, datetime.datetime, Tuple[int, int, int, int, int]]


def _write_options(comment: Union[bytes, str], spare1: float, xtype: int, ytype: int,
                   time: Time) -> Tuple[_native.WriteOptions, bytes]:
    o = _native.WriteOptions()
    _native.lib().ftsd_write_options_init(ctypes.byref(o))
    if isinstance(comment, str):
        comment = comment.encode("latin-1")
    if not isinstance(comment, (bytes, bytearray)):
        raise ArgumentError("comment must be bytes or str")
    data = bytes(comment)
    if len(data) > 130:
        raise ArgumentError(f"comment holds {len(data)} bytes; at most 130 fit")
    o.comment = data
    o.comment_size = len(data)
    o.spare1 = finite("spare1", spare1)
    o.xtype = int(xtype)
    o.ytype = int(ytype)
    if time is not None:
        if isinstance(time, datetime.datetime):
            parts: Tuple[int, ...] = (time.year, time.month, time.day, time.hour, time.minute)
        else:
            parts = tuple(int(v) for v in time)
            if len(parts) != 5:
                raise ArgumentError("time must be a datetime or (year, month, day, hour, minute)")
        o.year, o.month, o.day, o.hour, o.minute = parts
        if o.year == 0:
            raise ArgumentError("year must not be 0")
    return o, data


def _result_points(x: Union[ArrayLike, DegradeResult],
                   y: Optional[ArrayLike]) -> Tuple[ArrayLike, ArrayLike]:
    if isinstance(x, DegradeResult):
        if y is not None:
            raise ArgumentError("give a DegradeResult alone, without y")
        return x.x, x.y
    if y is None:
        raise ArgumentError("y must be given with x")
    return x, y


def write_spc(
    path: PathLike,
    x: ArrayLike,
    y: ArrayLike,
    resolution: float,
    comment: Union[bytes, str] = b"",
    *,
    spare1: float = 0.0,
    xtype: int = 1,
    ytype: int = 2,
    time: Time = None,
) -> None:
    """Write x, y as an old-format SPC file with 32-bit ordinates, as the
    console tool writes its results.

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file; an existing one is replaced only once every byte is
        written.
    x : array_like
        Wavenumbers, cm-1 (the header records the first and last), at
        least 1 point and at most what an SPC file holds.
    y : array_like
        Ordinates (absorbance).
    resolution : float
        The resolution the header records, cm-1.
    comment : bytes or str
        Up to 130 comment bytes (str: Latin-1).
    spare1 : float
        First spare header value.
    xtype, ytype : int
        Header type codes (1: wavenumber in cm-1, 2: absorbance).
    time : datetime.datetime or (year, month, day, hour, minute), optional
        The recorded date and time; default now (local time).

    Raises
    ------
    FileError
        The file could not be written.
    MathError
        Ordinates not finite or too large.
    CapacityError
        More points than an SPC file holds.
    ArgumentError
        An invalid argument, named in the text.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> r = fd.degrade(fd.read("co_band.spc"), 4.0)             # doctest: +SKIP
    >>> fd.write_spc("co_band.bpd", r.x, r.y, 4.0)              # doctest: +SKIP
    """
    xa, ya = spc_points(x, y)
    o, _keep = _write_options(comment, spare1, xtype, ytype, time)
    p = path_bytes("path", path)
    ctx = context()
    ctx.check(ctx.lib.ftsd_write_spc(ctx.handle, p, pointer(xa), pointer(ya), xa.size,
                                     finite("resolution", resolution), ctypes.byref(o)))


def encode_spc(
    x: ArrayLike,
    y: ArrayLike,
    resolution: float,
    comment: Union[bytes, str] = b"",
    *,
    spare1: float = 0.0,
    xtype: int = 1,
    ytype: int = 2,
    time: Time = None,
) -> bytes:
    """The bytes :func:`write_spc` would write with the same arguments.

    Parameters
    ----------
    x, y, resolution, comment, spare1, xtype, ytype, time
        As for :func:`write_spc` (x in cm-1, resolution in cm-1).

    Returns
    -------
    bytes
        The SPC file: a 256-byte header, then 4 bytes a point.

    Raises
    ------
    MathError
        Ordinates not finite or too large.
    CapacityError
        More points than an SPC file holds.
    ArgumentError
        An invalid argument, named in the text.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> data = fd.encode_spc([1000.0, 1001.0], [0.1, 0.2], 1.0, time=(2024, 5, 1, 12, 0))
    >>> len(data)
    264
    """
    xa, ya = spc_points(x, y)
    o, _keep = _write_options(comment, spare1, xtype, ytype, time)
    res = finite("resolution", resolution)
    ctx = context()
    size = ctypes.c_size_t(0)
    ctx.check(ctx.lib.ftsd_encode_spc(ctx.handle, pointer(xa), pointer(ya), xa.size, res,
                                      ctypes.byref(o), None, 0, ctypes.byref(size)))
    buffer = ctypes.create_string_buffer(size.value)
    ctx.check(ctx.lib.ftsd_encode_spc(ctx.handle, pointer(xa), pointer(ya), xa.size, res,
                                      ctypes.byref(o), buffer, size.value, ctypes.byref(size)))
    return buffer.raw[: size.value]


def write_csv(path: PathLike, x: Union[ArrayLike, DegradeResult],
              y: Optional[ArrayLike] = None) -> None:
    """Write a spectrum as CSV text, as the console tool's ``--csv`` does.

    The first line is ``wavenumber_cm-1,absorbance``, then one ``x,y`` line
    a point, each value the shortest decimal text that reads back to the
    same double; LF line ends.

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file; an existing one is replaced only once every byte is
        written.
    x : array_like or DegradeResult
        Wavenumbers, cm-1; or a result of :func:`degrade` (then no y).
    y : array_like
        Absorbance at x.

    Raises
    ------
    FileError
        The file could not be written.
    ArgumentError
        An invalid argument, named in the text.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> fd.write_csv("co_band.csv", fd.degrade(fd.read("co_band.spc"), 4.0))  # doctest: +SKIP
    """
    xa, ya = points(*_result_points(x, y), 1)
    p = path_bytes("path", path)
    ctx = context()
    ctx.check(ctx.lib.ftsd_write_csv(ctx.handle, p, pointer(xa), pointer(ya), xa.size))


def write_jcamp(
    path: PathLike,
    x: Union[ArrayLike, DegradeResult],
    y: Optional[ArrayLike] = None,
    *,
    resolution: Optional[float] = None,
    apodization: Apodization = DEFAULT_APODIZATION,  # type: ignore[assignment]
    shift: float = 0.0,
    window: Optional[Tuple[float, float]] = None,
    input_name: str = "",
    comment: str = "",
) -> None:
    """Write a spectrum as a JCAMP-DX 4.24 infrared spectrum, as the console
    tool's ``--jcamp`` does.

    The points go in ``##XYDATA=(X++(Y..Y))`` with integer ordinates (each
    absorbance recovered within YFACTOR/2); the header records the
    reduction's settings and its input.

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file; an existing one is replaced only once every byte is
        written.
    x : array_like or DegradeResult
        Wavenumbers, cm-1, equally spaced, at least 2; or a result of
        :func:`degrade`, whose settings the header then records (no y, and
        no resolution, apodization, shift or window).
    y : array_like
        Absorbance at x.
    resolution : float
        Resolution the header records, cm-1 (with x and y).
    apodization : str or int
        Apodization the header records (with x and y); default the
        library's default apodization.
    shift : float
        Wavenumber shift the header records, cm-1 (with x and y).
    window : (float, float), optional
        Output window the header records, cm-1 (with x and y); default the
        range of x.
    input_name : str
        The input file's name, for the title.
    comment : str
        The input's comment.

    Raises
    ------
    FileError
        The file could not be written.
    ArgumentError
        An invalid argument, named in the text.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> r = fd.degrade(fd.read("co_band.spc"), 4.0, "hamming")  # doctest: +SKIP
    >>> fd.write_jcamp("co_band.jdx", r, input_name="co_band.spc")  # doctest: +SKIP
    """
    info = _native.ExportInfo()
    _native.lib().ftsd_export_info_init(ctypes.byref(info))
    if isinstance(x, DegradeResult):
        if resolution is not None or window is not None:
            raise ArgumentError("a DegradeResult brings its own settings")
        used = x.settings
        info.resolution = used.resolution
        info.apodization = apodization_code(used.apodization)
        info.shift = used.shift
        info.window_low, info.window_high = used.window
    xa, ya = points(*_result_points(x, y), 2)
    if not isinstance(x, DegradeResult):
        if resolution is None:
            raise ArgumentError("resolution must be given with x and y")
        info.resolution = finite("resolution", resolution)
        info.apodization = apodization_code(apodization)
        info.shift = finite("shift", shift)
        if window is None:
            window = (float(np.min(xa)), float(np.max(xa)))
        info.window_low, info.window_high = pair("window", window)
    for name, text in (("input_name", input_name), ("comment", comment)):
        if not isinstance(text, str):
            raise ArgumentError(f"{name} must be a str, not {type(text).__name__}")
    name_bytes = input_name.encode("latin-1", "replace")
    comment_bytes = comment.encode("latin-1", "replace")
    if b"\0" in name_bytes or b"\0" in comment_bytes:
        raise ArgumentError("input_name and comment must not hold NUL")
    info.input_name = name_bytes
    info.comment = comment_bytes
    p = path_bytes("path", path)
    ctx = context()
    ctx.check(ctx.lib.ftsd_write_jcamp(ctx.handle, p, pointer(xa), pointer(ya), xa.size,
                                       ctypes.byref(info)))
