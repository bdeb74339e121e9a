"""The instrument line shape of a resolution and apodization."""

import ctypes
from dataclasses import dataclass
from typing import Iterator, Optional, Union

import numpy as np

from . import _native
from ._common import Apodization, apodization_code, context, copied, finite
from ._errors import ArgumentError


@dataclass
class LineShape:
    """An instrument line shape, as :func:`line_shape` returns it; unpacks
    as ``offset, shape, fwhm``.

    Attributes
    ----------
    offset : numpy.ndarray
        Wavenumber offsets from the line centre, cm-1, ascending, centred on 0.
    shape : numpy.ndarray
        The line shape at each offset, 1 at offset 0.
    fwhm : float
        Full width at half maximum, cm-1, by linear interpolation at half
        maximum.
    """

    offset: np.ndarray
    shape: np.ndarray
    fwhm: float

    def __iter__(self) -> Iterator[Union[np.ndarray, float]]:
        yield self.offset
        yield self.shape
        yield self.fwhm


def line_shape(resolution: float, apodization: Apodization, spacing: float, *,
               fov: float = 0.0, phase: float = 0.0, modulation_loss: float = 0.0,
               at: Optional[float] = None) -> LineShape:
    """The instrument line shape of a resolution and apodization.

    The cosine transform of the apodization over the optical path
    difference 0..L (L = 1/resolution cm), sampled every `spacing` cm-1
    over offsets -5/L .. +5/L, normalised to 1 at the centre.

    With a field of view, phase error or modulation loss (as
    :func:`degrade` takes them), the shape of a line at `at` cm-1:
    ``2 int_0^L w(x) (1 - F x/L) cos(2 pi x d - PHI) dx`` averaged over the
    field of view's box (the line spread evenly from at cos(fov/2) up to
    at), over offsets from -(5/L + the box's width) to +5/L, normalised to
    1 at its peak; `at` is needed with `fov`.

    Parameters
    ----------
    resolution : float
        Resolution, cm-1, > 0.
    apodization : str or int
        Name, one of :data:`APODIZATIONS`, or code (its position there).
    spacing : float
        Sample spacing, cm-1, in (0, 2.5 * resolution]; at most 200001
        samples.
    fov : float
        Field of view, the full angle of the aperture, mrad, 0 to 1000
        (default 0).
    phase : float
        Phase error, rad, -pi to pi (default 0); a positive one raises the
        high-wavenumber side.
    modulation_loss : float
        Fraction of modulation lost at the maximum path difference, linear
        in the path, 0 <= F < 1 (default 0).
    at : float, optional
        Wavenumber of the line, cm-1; needed with `fov`.

    Returns
    -------
    LineShape
        Offsets (cm-1), shape and full width at half maximum (cm-1).

    Raises
    ------
    ArgumentError
        An invalid argument, named in the text.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> offset, shape, fwhm = fd.line_shape(2.0, "boxcar", spacing=0.01)
    >>> round(fwhm, 2)
    1.21
    """
    code = apodization_code(apodization)
    res = finite("resolution", resolution)
    d = finite("spacing", spacing)
    ctx = context()
    out = _native.LineShape()
    extra = (finite("fov", fov), finite("phase", phase), finite("modulation_loss", modulation_loss))
    if extra == (0.0, 0.0, 0.0) and at is None:
        ctx.check(ctx.lib.ftsd_line_shape_compute(ctx.handle, res, code, d, ctypes.byref(out)))
    else:
        if extra[0] != 0.0 and at is None:
            raise ArgumentError("fov needs the line's wavenumber, at=")
        s = _native.Settings()
        _native.lib().ftsd_settings_init(ctypes.byref(s))
        s.resolution, s.apodization = res, code
        s.fov, s.phase, s.modulation_loss = extra
        nu = 1.0 if at is None else finite("at", at)
        ctx.check(ctx.lib.ftsd_line_shape_of(ctx.handle, ctypes.byref(s), nu, d,
                                             ctypes.byref(out)))
    return LineShape(offset=copied(out.offset, out.n), shape=copied(out.shape, out.n),
                     fwhm=float(out.fwhm))
