"""Matching a reference spectrum to a measured one: which resolution,
apodization and shift make the reference look like the measurement."""

import ctypes
from dataclasses import dataclass
from typing import List, Optional, Tuple, Union

import numpy as np

from . import _native
from ._common import (Apodization, apodization_code, apodizations, context, finite, pointer,
                      points)
from ._degrade import ArrayLike
from ._errors import ArgumentError
from ._spectra import Spectrum


@dataclass
class WindowFit:
    """The best fit with one apodization window (see :func:`match`).

    Standard errors come from the Jacobian at the optimum, scaled by the
    residual variance (NaN where they cannot be determined, 0 for a held
    parameter).

    Attributes
    ----------
    apodization : str
        The window's name, one of :data:`APODIZATIONS`.
    resolution : float
        R, cm-1.
    shift : float
        s, cm-1; the reduced values placed where they belong.
    scale : float
        Times the reference's absorbance.
    baseline : float
        Absorbance.
    resolution_error, shift_error, scale_error, baseline_error : float
        Standard errors, in the same units (cm-1, cm-1, 1, absorbance).
    rms : float
        Root mean square residual, absorbance.
    r_squared : float
        1 - residual sum of squares / total sum of squares.
    resolution_at_bound, shift_at_bound : bool
        The best value lies on an end of the range searched.
    resolution_step : float
        For the boxcar, the width in R (cm-1) within which the reduction does
        not change (0 for the other windows).
    """

    apodization: str
    resolution: float
    shift: float
    scale: float
    baseline: float
    resolution_error: float
    shift_error: float
    scale_error: float
    baseline_error: float
    rms: float
    r_squared: float
    resolution_at_bound: bool
    shift_at_bound: bool
    resolution_step: float


@dataclass
class MatchResult:
    """What :func:`match` found.

    Attributes
    ----------
    best : WindowFit
        The best window's fit.
    windows : list of WindowFit
        Every window tried, in code order.
    runner_up : WindowFit
        The second best (the best itself when one was tried).
    verdict : str
        ``"clear"`` (the best window wins beyond what the noise allows),
        ``"ambiguous"`` (the best two cannot be told apart) or ``"poor"``
        (R^2 below 0.9: no window is claimed).
    evidence : float
        n ln(SS runner-up / SS best); above 10 the runner-up is ruled out.
    points : int
        Measured points fitted.
    window : tuple of float
        (low, high) wavenumbers fitted, cm-1.
    measured_spacing : float
        cm-1.
    resolution_range : tuple of float
        (min, max) resolutions searched, cm-1.
    max_shift : float
        The shifts searched, -max_shift .. +max_shift, cm-1.
    reductions : int
        Backward transforms the search made.
    job_shift : float
        The shift, cm-1, that :func:`degrade` or a parameter-file job over
        `window` needs with the best settings for its output to lie where
        the fit placed it.
    """

    best: WindowFit
    windows: List[WindowFit]
    runner_up: WindowFit
    verdict: str
    evidence: float
    points: int
    window: Tuple[float, float]
    measured_spacing: float
    resolution_range: Tuple[float, float]
    max_shift: float
    reductions: int
    job_shift: float


SpectrumLike = Union[Spectrum, Tuple[ArrayLike, ArrayLike]]


def _xy(spectrum: object, what: str) -> Tuple[np.ndarray, np.ndarray, float]:
    if isinstance(spectrum, Spectrum):
        xa, ya = points(spectrum.x, spectrum._absorbance, 2)
        return xa, ya, 0.0 if spectrum.spacing is None else float(spectrum.spacing)
    try:
        x, y = spectrum  # type: ignore[misc]
    except (TypeError, ValueError):
        raise ArgumentError(f"{what} must be a Spectrum or an (x, y) pair") from None
    xa, ya = points(x, y, 2)
    if not np.isfinite(ya).all():
        raise ArgumentError(f"{what}'s y must be finite")
    return xa, ya, 0.0


def match(
    reference: SpectrumLike,
    measured: SpectrumLike,
    window: Optional[Tuple[float, float]] = None,
    apodization: Apodization = "all",
    resolution: Optional[Tuple[float, float]] = None,
    max_shift: float = 1.0,
    shift: bool = True,
    scale: bool = True,
    baseline: bool = True,
) -> MatchResult:
    """Which resolution, apodization and shift make `reference` look like
    `measured`.

    The model is measured = scale * D + baseline, D the reduction of the
    reference evaluated at the measured wavenumbers; scale and baseline by
    linear least squares at every trial, resolution and shift by a bounded
    search (coarse scan, then Brent's method) for each window.

    Parameters
    ----------
    reference : Spectrum or (array_like, array_like)
        A :class:`Spectrum` or an (x, y) pair: wavenumbers in cm-1, evenly
        spaced, and absorbance.
    measured : Spectrum or (array_like, array_like)
        The same, any spacing.
    window : (float, float), optional
        (low, high) wavenumbers fitted, cm-1; default the overlap.
    apodization : str or int
        ``"all"`` (default) or one window's name or code.
    resolution : (float, float), optional
        (min, max) resolutions searched, cm-1; default 2 to 32 times the
        measured spacing.
    max_shift : float
        Shifts searched, -max_shift .. +max_shift, cm-1.
    shift, scale, baseline : bool
        False holds the shift at 0, the scale at 1, the baseline at 0.

    Returns
    -------
    MatchResult
        The best window's fit, every window's, and the verdict.

    Raises
    ------
    ArgumentError
        Invalid arguments, or nothing to match (no overlap, a measured
        spectrum coarser than the resolutions allow, a flat spectrum), with
        a sentence saying why.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> r = fd.match(fd.read("library.spc"), fd.read("measured.csv"))  # doctest: +SKIP
    >>> r.best.apodization, round(r.best.resolution, 2), r.verdict   # doctest: +SKIP
    ('norton-beer-medium', 2.0, 'clear')
    """
    rx, ry, rd = _xy(reference, "reference")
    mx, my, _ = _xy(measured, "measured")
    o = _native.MatchOptions()
    ctx = context()
    ctx.lib.ftsd_match_options_init(ctypes.byref(o))
    if window is not None:
        try:
            low, high = window
        except (TypeError, ValueError):
            raise ArgumentError("window must be a (low, high) pair") from None
        o.window_low, o.window_high = finite("window low", low), finite("window high", high)
    every = isinstance(apodization, str) and apodization.lower() == "all"
    o.apodization = -1 if every else apodization_code(apodization)
    if resolution is not None:
        try:
            rmin, rmax = resolution
        except (TypeError, ValueError):
            raise ArgumentError("resolution must be a (min, max) pair") from None
        o.resolution_min, o.resolution_max = finite("resolution", rmin), finite("resolution", rmax)
    o.max_shift = finite("max_shift", max_shift)
    o.fit_shift = int(bool(shift))
    o.fit_scale = int(bool(scale))
    o.fit_baseline = int(bool(baseline))
    out = _native.MatchResult()
    ctx.check(ctx.lib.ftsd_match(ctx.handle, pointer(rx), pointer(ry), rx.size, rd, pointer(mx),
                                 pointer(my), mx.size, ctypes.byref(o), ctypes.byref(out)))
    names = apodizations()
    fits = []
    for i in range(out.window_count):
        w = out.windows[i]
        fits.append(WindowFit(
            apodization=names[w.apodization], resolution=w.resolution, shift=w.shift,
            scale=w.scale, baseline=w.baseline, resolution_error=w.resolution_error,
            shift_error=w.shift_error, scale_error=w.scale_error,
            baseline_error=w.baseline_error, rms=w.rms, r_squared=w.r_squared,
            resolution_at_bound=bool(w.resolution_at_bound), shift_at_bound=bool(w.shift_at_bound),
            resolution_step=w.resolution_step))
    return MatchResult(
        best=fits[out.best], windows=fits, runner_up=fits[out.runner_up],
        verdict=("clear", "ambiguous", "poor")[out.verdict], evidence=out.evidence,
        points=out.points, window=(out.window_low, out.window_high),
        measured_spacing=out.measured_spacing,
        resolution_range=(out.resolution_min, out.resolution_max), max_shift=out.max_shift,
        reductions=out.reductions, job_shift=out.job_shift)
