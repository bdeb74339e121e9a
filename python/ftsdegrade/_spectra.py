"""Reading spectrum files."""

import ctypes
import os
import warnings as _warnings
from dataclasses import dataclass, field
from typing import Optional, Tuple, Union

import numpy as np

from . import _native
from ._common import ArrayLike, PathLike, context, copied, path_bytes, pointer, points
from ._errors import ArgumentError, ReadWarning, decoded

#: The ordinate units a spectrum may be in.
ORDINATES = ("absorbance", "transmittance", "transmittance-percent", "absorbance-coefficient")


@dataclass
class Spectrum:
    """A spectrum file of any supported format, as :func:`read` returns it.

    Attributes
    ----------
    x : numpy.ndarray
        Wavenumbers, cm-1, in file order (float64).
    y : numpy.ndarray
        Ordinates as the file holds them, after its factors (float64).
    x_units : str
        ``"cm-1"``.
    y_units : str
        ``"absorbance"``, ``"transmittance"`` (a fraction),
        ``"transmittance-percent"`` or ``"absorbance-coefficient"``
        (base-10 absorbance per unit amount).
    format : str
        ``"spc"``, ``"jcamp"`` or ``"text"``.
    title : str
        The JCAMP-DX title, the SPC comment, ``""`` for text.
    spacing : float or None
        An SPC file's signed header spacing, cm-1; ``None`` for the other
        formats. :func:`degrade` uses it, as the console tool does.
    warnings : tuple of str
        What the reader found questionable and read anyway (also given
        once by :func:`read` as a :class:`ReadWarning`).
    """

    x: np.ndarray
    y: np.ndarray
    x_units: str
    y_units: str
    format: str
    title: str
    spacing: Optional[float]
    _absorbance: np.ndarray = field(repr=False)
    warnings: Tuple[str, ...] = ()

    def absorbance(self) -> np.ndarray:
        """The ordinates as absorbance, as a new array: absorbance (or
        absorbance per unit amount) as it is; a transmittance T as
        -log10(T), a percentage P as 2 - log10(P); NaN where a
        transmittance is at or below zero. :func:`degrade` reduces a
        transmittance as it is, not through these."""
        return self._absorbance.copy()

    def __len__(self) -> int:
        return int(self.x.size)


def read(path: PathLike, block: int = 0) -> Spectrum:
    """Read a spectrum file.

    The reader is the one the file's name calls for: the format one of
    whose suffixes in :data:`FORMATS` ends it (JCAMP-DX, two-column text);
    any other name SPC (old format, or new format least significant byte
    first).

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file.
    block : int
        Which infrared spectrum of a file that holds several (a JCAMP-DX
        link or multi-block file) is read, counted from 1; 0 (the default)
        reads the first, with a warning naming the others.

    Returns
    -------
    Spectrum
        Wavenumbers in cm-1 and ordinates in file order, with their units,
        format, title and (SPC) header spacing in cm-1.

    Raises
    ------
    FormatError
        A refused file (the text names the file, the line and the reason):
        not a spectrum, not infrared absorbance or transmittance, points
        that cannot be placed evenly.
    FileError
        The file could not be read (FileNotFoundError when it is missing).
    CapacityError, RangeError, MathError
        An SPC file too large, with fewer than two points, or with values
        that are not numbers.
    ArgumentError
        `path` is not a path.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> s = fd.read("co_band.spc")                    # doctest: +SKIP
    >>> s.format, s.y_units, len(s)                   # doctest: +SKIP
    ('spc', 'absorbance', 8001)
    """
    p = path_bytes("path", path)
    ctx = context()
    out = _native.FileSpectrum()
    if isinstance(block, bool) or not isinstance(block, int) or block < 0:
        raise ArgumentError(f"block must be a whole number, 0 or more, not {block!r}")
    ctx.check(ctx.lib.ftsd_read_block(ctx.handle, p, block, ctypes.byref(out)))
    n = out.n
    fmt = out.format.decode("ascii")
    found = warning_texts(ctx)
    if found:
        shown = os.fsdecode(path) if isinstance(path, (str, bytes, os.PathLike)) else str(path)
        _warnings.warn(f"{shown}: " + "; ".join(found), ReadWarning, stacklevel=2)
    return Spectrum(
        x=copied(out.x, n),
        y=copied(out.y, n),
        x_units=out.x_units.decode("ascii"),
        y_units=out.y_units.decode("ascii"),
        format=fmt,
        title=decoded(out.title),
        spacing=out.spacing if fmt == "spc" else None,
        _absorbance=copied(out.absorbance, n),
        warnings=found,
    )


#: A spectrum as the calls that take one accept it: a :class:`Spectrum`, or
#: an (x, y) pair of wavenumbers (cm-1) and ordinates.
SpectrumLike = Union[Spectrum, Tuple[ArrayLike, ArrayLike]]


def xy_pair(spectrum: object, what: str) -> Tuple[object, object]:
    """The x and y of an (x, y) pair; ArgumentError naming `what` for
    anything else."""
    try:
        x, y = spectrum  # type: ignore[misc]
    except (TypeError, ValueError):
        raise ArgumentError(f"{what} must be a Spectrum or an (x, y) pair") from None
    return x, y


#: The transmittance below which a fit takes a spectrum's point as the
#: floor, absorbance 6, as the console tool does.
MIN_TRANSMITTANCE = 1e-6


def absorbance_points(spectrum: object, what: str) -> Tuple[np.ndarray, np.ndarray, float]:
    """A Spectrum or an (x, y) pair as float64 wavenumbers and absorbance
    (at least two points) with the signed spacing the library takes (an
    SPC file's header spacing, else 0: derived). NaN or +inf stands for no
    absorbance, which the library takes as the floor with a warning: a
    transmittance Spectrum's points below MIN_TRANSMITTANCE are given so,
    as the console tool floors them; -inf is refused."""
    if isinstance(spectrum, Spectrum):
        xa, ya = points(spectrum.x, spectrum._absorbance, 2)
        if spectrum.y_units in ("transmittance", "transmittance-percent"):
            t = spectrum.y / 100.0 if spectrum.y_units == "transmittance-percent" else spectrum.y
            ya = np.where(t >= MIN_TRANSMITTANCE, ya, np.nan)
        return xa, ya, 0.0 if spectrum.spacing is None else float(spectrum.spacing)
    xa, ya = points(*xy_pair(spectrum, what), 2)
    if (ya == -np.inf).any():
        raise ArgumentError(f"{what}'s y must be finite, or NaN or +inf where there is no absorbance")
    return xa, ya, 0.0


def warn_of(ctx, stacklevel: int = 3) -> None:
    """Gives each warning of the last call on the context as a ReadWarning."""
    for text in warning_texts(ctx):
        _warnings.warn(text, ReadWarning, stacklevel=stacklevel)


def warning_texts(ctx) -> Tuple[str, ...]:
    """The warnings of the last read or reduction on the context."""
    count = ctx.lib.ftsd_warning_count(ctx.handle)
    return tuple(decoded(ctx.lib.ftsd_warning_text(ctx.handle, i))
                 for i in range(count))


@dataclass
class SpcSpectrum:
    """A spectrum as read from an SPC file with its header fields, points in
    file order: x (cm-1), y (as stored), spacing (signed, cm-1), the 130
    comment bytes, the first two spare values and the type codes."""

    x: np.ndarray
    y: np.ndarray
    spacing: float
    comment: bytes
    spare1: float
    spare2: float
    xtype: int
    ytype: int

    @property
    def comment_text(self) -> str:
        """The comment up to its first NUL, as text."""
        return decoded(self.comment.split(b"\0", 1)[0])

    def __len__(self) -> int:
        return int(self.x.size)


def read_spc(source: Union[PathLike, bytes, bytearray, memoryview],
             name: Optional[str] = None) -> SpcSpectrum:
    """Reads one SPC file, from a path or from its bytes (`name`: the name
    failures give, default "memory"), with its header fields."""
    ctx = context()
    out = _native.Spectrum()
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        label = (name or "memory").encode("utf-8")
        ctx.check(ctx.lib.ftsd_read_spc_bytes(ctx.handle, data, len(data), label,
                                              ctypes.byref(out)))
    elif isinstance(source, (str, os.PathLike)):
        ctx.check(ctx.lib.ftsd_read_spc_file(ctx.handle, path_bytes("path", source),
                                             ctypes.byref(out)))
    else:
        raise ArgumentError(f"source must be a path or bytes, not {type(source).__name__}")
    n = out.n
    return SpcSpectrum(
        x=copied(out.x, n),
        y=copied(out.y, n),
        spacing=out.spacing,
        comment=ctypes.string_at(ctypes.addressof(out) + _native.Spectrum.comment.offset, 130),
        spare1=out.spare1,
        spare2=out.spare2,
        xtype=out.xtype,
        ytype=out.ytype,
    )


def to_absorbance(y: np.ndarray, ordinate: str) -> np.ndarray:
    """y in `ordinate` units as absorbance: y itself for absorbance, else a
    new array."""
    if ordinate not in ORDINATES:
        raise ArgumentError(f"ordinate must be one of {', '.join(ORDINATES)}, not {ordinate!r}")
    if ordinate in ("absorbance", "absorbance-coefficient"):
        return y
    out = np.empty_like(y)
    ctx = context()
    ctx.check(ctx.lib.ftsd_to_absorbance(ctx.handle, ordinate.encode("ascii"), pointer(y), y.size,
                                         pointer(out)))
    return out
