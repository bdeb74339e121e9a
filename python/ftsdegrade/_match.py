"""Matching a reference spectrum to a measured one: which resolution,
apodization and wavenumber scale make the reference look like the
measurement."""

import ctypes
from dataclasses import dataclass
from typing import List, Optional, Tuple

from . import _native
from ._common import Apodization, apodizations, context, pointer
from ._fit_options import Parameter, added_ranges, fit_options, line_shape_figures
from ._spectra import SpectrumLike, absorbance_points, warn_of


@dataclass
class ApodizationFit:
    """The best fit with one apodization (see :func:`match`).

    Standard errors come from the Jacobian at the optimum, scaled by the
    residual variance (NaN where they cannot be determined, 0 for a held
    parameter).

    Attributes
    ----------
    apodization : str
        The apodization's name, one of :data:`APODIZATIONS`.
    resolution : float
        R, cm-1.
    shift : float
        s, cm-1: measured wavenumber = (1 + stretch) * reference's + shift.
    stretch : float
        The relative error of the measured wavenumber scale.
    scale : float
        Times the reference's absorbance.
    baseline : float
        Absorbance at the centre of the wavenumbers fitted.
    resolution_error, shift_error, stretch_error, scale_error, baseline_error : float
        Standard errors, in the same units (cm-1, cm-1, 1, 1, absorbance).
    baseline_coefficients, baseline_errors : tuple of float
        The baseline polynomial's coefficients of u^0 .. u^degree, u running
        from -1 to 1 across the wavenumbers fitted, and their errors.
    rms : float
        Root mean square residual, absorbance.
    r_squared : float
        1 - residual sum of squares / total sum of squares.
    resolution_at_bound, shift_at_bound, stretch_at_bound : bool
        The best value lies on an end of the range searched.
    resolution_step : float
        For the boxcar, the width in R (cm-1) within which the reduction does
        not change (0 for the other apodizations).
    failure : str or None
        Why this apodization has no fit (its figures are then 0); None when it
        has one.
    centre_shift, centre_shift_error : float
        cm-1: the shift at the centre of the window fitted, shift + stretch *
        centre, where it does not depend on the stretch.
    fov, fov_error : float
        The field of view (the full angle of the aperture, mrad) and its
        standard error (0 when held).
    phase, phase_error : float
        The phase error, rad.
    modulation_loss, modulation_loss_error : float
        The modulation lost at the maximum path difference.
    fov_at_bound, phase_at_bound, modulation_loss_at_bound : bool
        The value lies on an end of the range searched.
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
    stretch: float = 0.0
    stretch_error: float = 0.0
    stretch_at_bound: bool = False
    baseline_coefficients: Tuple[float, ...] = ()
    baseline_errors: Tuple[float, ...] = ()
    failure: Optional[str] = None
    centre_shift: float = 0.0
    centre_shift_error: float = 0.0
    fov: float = 0.0
    fov_error: float = 0.0
    fov_at_bound: bool = False
    phase: float = 0.0
    phase_error: float = 0.0
    phase_at_bound: bool = False
    modulation_loss: float = 0.0
    modulation_loss_error: float = 0.0
    modulation_loss_at_bound: bool = False


#: The older name of :class:`ApodizationFit`, kept for existing callers.
WindowFit = ApodizationFit


@dataclass
class MatchResult:
    """What :func:`match` found.

    Attributes
    ----------
    best : ApodizationFit
        The best apodization's fit.
    fits : list of ApodizationFit
        Every apodization tried, in code order (``windows`` is the older,
        read-only name of the same list).
    runner_up : ApodizationFit
        The second best (the best itself when one was tried).
    verdict : str
        ``"clear"`` (the best apodization wins beyond what the noise
        allows), ``"ambiguous"`` (the best two cannot be told apart) or
        ``"poor"`` (R^2 below 0.85, a weak resemblance or no match: no
        apodization is claimed).
    grade : str
        How far the reference explains the spectrum, by the best fit's R^2:
        ``"full"`` (0.99 and above), ``"close"`` (0.95 to 0.99),
        ``"partial"`` (0.85 to 0.95: likely the substance, with something
        the model lacks), ``"weak"`` (0.5 to 0.85) or ``"none"``.
    evidence : float
        independent_points * ln(SS runner-up / SS best); above 10 the
        runner-up is ruled out.
    points : int
        Measured points fitted.
    window : tuple of float
        (low, high) wavenumbers fitted, cm-1.
    measured_spacing : float
        cm-1.
    resolution_range : tuple of float
        (min, max) resolutions searched, cm-1.
    max_shift : float
        The shifts searched, -max_shift .. +max_shift, cm-1 (0: held).
    stretch : float
        The best apodization's stretch.
    stretch_range : tuple of float
        (min, max) stretches searched ((0, 0): held).
    baseline_degree : int
        Degree of the baseline polynomial; -1: no baseline.
    independent_points : float
        n (1 - rho) / (1 + rho), rho the lag-one correlation of the best
        fit's residuals: the points the evidence counts.
    reductions : int
        Backward transforms the search made.
    centre : float
        cm-1: the centre of `window`, where each fit's centre_shift is given.
    centre_shift, centre_shift_error : float
        The best apodization's.
    job_shift : float
        The shift, cm-1, that :func:`degrade` or a parameter-file job over
        `window` needs with the best settings for its output to lie where
        the fit placed it.
    shift_range : tuple of float
        (min, max) shifts at `centre` searched, cm-1, or the shift held (at
        0 cm-1) at both ends.
    fov_range, phase_range, modulation_loss_range : tuple of float
        (min, max) searched, or the value held at both ends.
    """

    best: ApodizationFit
    fits: List[ApodizationFit]
    runner_up: ApodizationFit
    verdict: str
    evidence: float
    points: int
    window: Tuple[float, float]
    measured_spacing: float
    resolution_range: Tuple[float, float]
    max_shift: float
    reductions: int
    job_shift: float
    stretch: float = 0.0
    stretch_range: Tuple[float, float] = (0.0, 0.0)
    baseline_degree: int = -1
    independent_points: float = 0.0
    centre: float = 0.0
    centre_shift: float = 0.0
    centre_shift_error: float = 0.0
    grade: str = "full"
    shift_range: Tuple[float, float] = (0.0, 0.0)
    fov_range: Tuple[float, float] = (0.0, 0.0)
    phase_range: Tuple[float, float] = (0.0, 0.0)
    modulation_loss_range: Tuple[float, float] = (0.0, 0.0)

    @property
    def windows(self) -> List[ApodizationFit]:
        """The older name of :attr:`fits`."""
        return self.fits


def match(
    reference: SpectrumLike,
    measured: SpectrumLike,
    window: Optional[Tuple[float, float]] = None,
    apodization: Apodization = "all",
    resolution: Optional[Tuple[float, float]] = None,
    max_shift: Optional[float] = None,
    shift: Parameter = True,
    scale: bool = True,
    baseline: bool = True,
    stretch: Parameter = True,
    stretch_range: Optional[Tuple[float, float]] = None,
    baseline_degree: int = 1,
    model: str = "absorbance",
    fov: Parameter = 0.0,
    phase: Parameter = 0.0,
    modulation_loss: Parameter = 0.0,
) -> MatchResult:
    """Which resolution, apodization and wavenumber scale make `reference`
    look like `measured`.

    The model is measured = scale * D + baseline, D the reduction of the
    reference evaluated at the reference wavenumber each measured one stands
    for (measured = (1 + stretch) * reference's + shift) and the baseline a
    polynomial over the window; scale and baseline by linear least squares
    at every trial, resolution, shift and stretch by a bounded search for
    each apodization.

    Parameters
    ----------
    reference : Spectrum or (array_like, array_like)
        A :class:`Spectrum` or an (x, y) pair: wavenumbers in cm-1, evenly
        spaced, and absorbance. Where there is none (a transmittance
        Spectrum's points below 1e-6, NaN or +inf in y) the absorbance of
        the floor, 6, is taken, with a :class:`ReadWarning` that names the
        spectrum and counts them, as the console tool floors a file's.
    measured : Spectrum or (array_like, array_like)
        The same, any spacing.
    window : (float, float), optional
        (low, high) wavenumbers fitted, cm-1, or (high, low); default the
        overlap.
    apodization : str or int
        ``"all"`` (default) or one apodization's name or code.
    resolution : (float, float), optional
        (min, max) resolutions searched, cm-1; default 2 to 32 times the
        measured spacing.
    shift : float or (float, float)
        A number holds the shift there (cm-1, at 0 cm-1; the stretch then
        turns the scale about 0 cm-1), a (min, max) pair searches shifts
        min..max cm-1 at the window's centre (default: within four times
        the finest resolution searched either way). True and False are the
        older spellings of the default search and ``shift=0``.
    stretch : float or (float, float)
        A number holds the stretch there, a (min, max) pair searches it
        within -0.1..0.1 (default (-0.005, 0.005)); True and False as for
        `shift`.
    max_shift : float, optional
        The older spelling of ``shift=(-max_shift, max_shift)``.
    stretch_range : (float, float), optional
        The older spelling of ``stretch=(min, max)``.
    scale, baseline : bool
        False holds the scale at 1, the baseline at 0.
    baseline_degree : int
        Degree 0..3 of the baseline polynomial (default 1, a sloping line).
    model : str
        ``"absorbance"`` (default): the scale multiplies the reference's
        absorbance before the reduction, exact for bands of any strength;
        ``"linear"``: it multiplies the reduced absorbance (faster, exact for
        weak bands only).
    fov : float or (float, float)
        The field of view, the full angle of the aperture in mrad (0 to
        1000): a number holds it there (default 0), a (min, max) pair
        searches it.
    phase : float or (float, float)
        The phase error, rad (-pi to pi; a positive one raises a line's
        high-wavenumber side), held or searched likewise (default 0).
    modulation_loss : float or (float, float)
        The modulation lost at the maximum path difference, linear in the
        path (0 up to but not including 1), held or searched likewise
        (default 0).

    Returns
    -------
    MatchResult
        The best apodization's fit, every apodization's, and the verdict.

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
    rx, ry, rd = absorbance_points(reference, "reference")
    mx, my, _ = absorbance_points(measured, "measured")
    o = fit_options(window, apodization, resolution, max_shift, shift, scale, baseline, stretch,
                    stretch_range, baseline_degree, model,
                    {"fov": fov, "phase": phase, "modulation_loss": modulation_loss})
    ctx = context()
    out = _native.MatchResult()
    ctx.check(ctx.lib.ftsd_match(ctx.handle, pointer(rx), pointer(ry), rx.size, rd, pointer(mx),
                                 pointer(my), mx.size, ctypes.byref(o), ctypes.byref(out)))
    warn_of(ctx)
    names = apodizations()
    degree = out.baseline_degree
    fits = []
    for i in range(out.window_count):
        w = out.windows[i]
        fits.append(ApodizationFit(
            apodization=names[w.apodization], resolution=w.resolution, shift=w.shift,
            scale=w.scale, baseline=w.baseline, resolution_error=w.resolution_error,
            shift_error=w.shift_error, scale_error=w.scale_error,
            baseline_error=w.baseline_error, rms=w.rms, r_squared=w.r_squared,
            resolution_at_bound=bool(w.resolution_at_bound), shift_at_bound=bool(w.shift_at_bound),
            resolution_step=w.resolution_step, stretch=w.stretch,
            stretch_error=w.stretch_error, stretch_at_bound=bool(w.stretch_at_bound),
            baseline_coefficients=tuple(w.baseline_coefficients[:degree + 1]),
            baseline_errors=tuple(w.baseline_errors[:degree + 1]),
            failure=None if w.failure is None else w.failure.decode("utf-8", "replace"),
            centre_shift=w.centre_shift, centre_shift_error=w.centre_shift_error,
            **line_shape_figures(w)))
    return MatchResult(
        best=fits[out.best], fits=fits, runner_up=fits[out.runner_up],
        verdict=("clear", "ambiguous", "poor")[out.verdict], evidence=out.evidence,
        points=out.points, window=(out.window_low, out.window_high),
        measured_spacing=out.measured_spacing,
        resolution_range=(out.resolution_min, out.resolution_max), max_shift=out.max_shift,
        reductions=out.reductions, job_shift=out.job_shift, stretch=fits[out.best].stretch,
        stretch_range=(out.stretch_min, out.stretch_max), baseline_degree=out.baseline_degree,
        independent_points=out.independent_points, centre=out.centre,
        centre_shift=fits[out.best].centre_shift, centre_shift_error=fits[out.best].centre_shift_error,
        grade=("none", "weak", "partial", "close", "full")[out.grade],
        **added_ranges(out))
